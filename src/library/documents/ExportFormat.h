#pragma once
#include <QString>

enum class ExportFormat { txt, markdown, pdf };

// "ExportFormat.pdf" and so on: the form the "export_script" event carries.
QString toString(ExportFormat format);
