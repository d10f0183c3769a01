#pragma once
// The imported-text flow's editor: the script editor page pushed on the calling screen's
// navigator. The application installs it in its root container.
#include "core/Providers.h"

// scriptEditorOpenerProvider with the editor page.
ProviderOverride scriptEditorPageOpener();
