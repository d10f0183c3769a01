#pragma once
// Registers the block of every section of the settings window (settings/ui/SettingsBlocks.h),
// from the areas that own them. Runs once; later calls do nothing.
void registerAppSettingsBlocks();
