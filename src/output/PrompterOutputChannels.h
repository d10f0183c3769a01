#pragma once
// The output's two channels: the main engine and the host talk on the main one, the host and the
// output engine on the view one. The peers address each other by these names, so they keep the
// "macos_" of the platform the protocol was first written for.
#include <QString>

inline const QString prompterOutputMainChannelName = QStringLiteral("oratelle/macos_prompter_output/main");
inline const QString prompterOutputViewChannelName = QStringLiteral("oratelle/macos_prompter_output/view");
