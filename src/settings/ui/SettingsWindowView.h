#pragma once
// The settings page's body: a sidebar of the eight sections and one scrolling column holding
// every section's block. Choosing an entry scrolls its block to the top (animated); scrolling
// moves the selection to the section being read.
#include "settings/ui/SettingsSection.h"

#include <QWidget>
#include <array>
#include <functional>

class MessageArea;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class SettingsWindowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 240;
    static constexpr int contentMaxWidth = 680;
    static constexpr int navigationMs = 250;
    static constexpr int reachedThreshold = 32;

    // The rows of one section, parented to `parent`; snack bars go to `messenger`.
    using SectionBuilder =
        std::function<QList<QWidget *>(SettingsSection section, QWidget *parent, MessageArea *messenger)>;
    explicit SettingsWindowView(SectionBuilder builder, QWidget *parent = nullptr);

    SettingsSection selectedSection() const { return m_selected; }
    bool isSidebarScrolling() const { return m_sidebarScrolling; }
    int navigationGeneration() const { return m_generation; }
    QScrollArea *scrollArea() const { return m_scroll; }
    MessageArea *messenger() const { return m_messenger; }
    QWidget *block(SettingsSection section) const { return m_blocks[int(section)]; }
    QPropertyAnimation *navigationAnimation() const { return m_animation; }

    void navigateTo(SettingsSection section);
    // As a new view: Account selected, the column at the top, no navigation running.
    void startAtTop();
    void trackVisibleSettingsSection();

signals:
    void selectedSectionChanged(SettingsSection section);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setSelected(SettingsSection section);
    void retranslate();

    SettingsSection m_selected = SettingsSection::account;
    bool m_sidebarScrolling = false;
    int m_generation = 0;
    QScrollArea *m_scroll = nullptr;
    MessageArea *m_messenger = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    std::array<QWidget *, 8> m_blocks{};
    std::array<QWidget *, 8> m_titles{};
    std::array<QToolButton *, 8> m_entries{};
};
