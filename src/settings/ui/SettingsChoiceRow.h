#pragma once
// A segmented choice: the label (with an optional trailing widget), an optional description, and
// one checkable button per segment across the full width. The row shows the value its owner
// passes with setSelected() (no segment when none matches); picking a segment only emits
// changed(value), and the owner, watching the setting, passes the new value back.
//
// Each segment button is keyed "<row key>-<value>" (e.g. "settings-appearance-theme-mode-dark").
#include <QList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

struct SettingsChoiceSegment {
    QString value;
    QString icon; // a Material icon name, or empty
    bool enabled = true;
};

class SettingsChoiceRow : public QWidget
{
    Q_OBJECT
public:
    SettingsChoiceRow(const QString &key, const QList<SettingsChoiceSegment> &segments, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setDescription(const QString &description); // empty hides it
    void setTrailing(QWidget *trailing);
    void setSegmentLabel(const QString &value, const QString &label);
    void setSelected(const QString &value);

    QString selected() const { return m_selected; }
    QPushButton *segment(const QString &value) const;
    QLabel *label() const { return m_label; }
    QLabel *description() const { return m_description; }

signals:
    void changed(const QString &value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showSelection();
    void refreshIcons();

    QList<SettingsChoiceSegment> m_segments;
    QList<QPushButton *> m_buttons;
    QString m_selected;
    QButtonGroup *m_group = nullptr;
    QHBoxLayout *m_titleLine = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_description = nullptr;
};
