#pragma once
// The screen shown once start-up succeeded.
class QWidget;
class ProviderContainer;

QWidget *buildHomeForPlatform(ProviderContainer &container);
