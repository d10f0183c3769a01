#pragma once
// The rows of the settings screen's cards: navigation rows, slider rows, a section (title
// above a card of rows with dividers between the visible ones) and an expandable group.
#include "settings/ui/TappableSettingsRow.h"

#include <QFrame>
#include <QList>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

// Title, optional subtitle and leading icon, a chevron when tappable; clicked() on a click,
// Enter or Space.
class SettingsNavigationRow : public TappableSettingsRow
{
    Q_OBJECT
public:
    SettingsNavigationRow(const QString &key, const QString &icon, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setTappable(bool tappable);
    void setIconColor(const QColor &color);
    void setTitleColor(const QColor &color);
    void setTitleWeight(int weight);
    QString titleText() const;
    QString subtitleText() const;

private:
    QString m_icon;
    QLabel *m_leading = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_chevron = nullptr;
};

// Label, a slider under it and the value text at the trailing end. The value is clamped into
// [minimum, maximum]; the slider moves in `divisions` steps and reports each value.
class SettingsSliderRow : public QFrame
{
    Q_OBJECT
public:
    using ValueText = std::function<QString(double)>;
    SettingsSliderRow(const QString &key, double minimum, double maximum, int divisions, ValueText valueText,
                      std::function<void(double)> onChanged, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    // Shows the owner's value (clamped); does not report it.
    void setValue(double value);
    double value() const { return m_value; }
    QSlider *slider() const { return m_slider; }
    QString valueText() const;
    double valueAt(int step) const;

private:
    double m_minimum;
    double m_maximum;
    int m_divisions;
    double m_value;
    ValueText m_valueText;
    std::function<void(double)> m_onChanged;
    QLabel *m_label = nullptr;
    QLabel *m_valueLabel = nullptr;
    QSlider *m_slider = nullptr;
};

// The section title (weight 600, muted) above a card holding the rows.
class SettingsScreenSection : public QWidget
{
    Q_OBJECT
public:
    SettingsScreenSection(const QString &key, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void addRow(QWidget *row);
    // Dividers stand only between rows that are shown; call after showing or hiding a row.
    void updateDividers();
    QList<QWidget *> rows() const { return m_rows; }

private:
    QLabel *m_title = nullptr;
    QVBoxLayout *m_card = nullptr;
    QList<QWidget *> m_rows;
    QList<QFrame *> m_dividers;
};

// buildSettingsSection(title, rows): a section holding the rows.
SettingsScreenSection *buildSettingsSection(const QString &key, const QString &title, const QList<QWidget *> &rows,
                                            QWidget *parent);

// A row that shows or hides the rows below it.
class ExpandableSettingsGroup : public QWidget
{
    Q_OBJECT
public:
    ExpandableSettingsGroup(const QString &key, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void addRow(QWidget *row);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    SettingsNavigationRow *header() const { return m_header; }

private:
    SettingsNavigationRow *m_header = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    bool m_expanded = false;
};
