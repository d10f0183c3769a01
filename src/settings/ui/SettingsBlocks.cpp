/*
 * Keeps a table with one factory slot per section, filled by registration and read when a block is
 * built.
 */
#include "settings/ui/SettingsBlocks.h"

#include <QWidget>
#include <QtGlobal>
#include <array>

namespace {
// Function-local, so registrations from other files' static initialisers find it built.
std::array<SettingsBlockFactory, allSettingsSections.size()> &factories()
{
    static std::array<SettingsBlockFactory, allSettingsSections.size()> all;
    return all;
}
} // namespace

void registerSettingsBlock(SettingsSection section, SettingsBlockFactory factory)
{
    // The section is used directly as an unchecked index, so its value must be below the table
    // size.
    SettingsBlockFactory &slot = factories()[size_t(section)];
    if (slot)
        qWarning("Settings block for %s registered twice; the later one is used",
                 qPrintable(settingsSectionName(section)));
    slot = std::move(factory);
}

bool hasSettingsBlock(SettingsSection section)
{
    return bool(factories()[size_t(section)]);
}

QWidget *buildSettingsBlock(SettingsSection section, const SettingsBlockContext &context)
{
    const SettingsBlockFactory &factory = factories()[size_t(section)];
    if (!factory)
        return nullptr;
    QWidget *block = factory(context);
    // Covers factories that ignore context.parent; a block already there is left alone, since
    // setParent() would hide it and reset its window flags.
    if (block && context.parent && block->parentWidget() != context.parent)
        block->setParent(context.parent);
    return block;
}
