#pragma once
// A drop-down field with a label above it. Items are (value, text) pairs; the row shows the
// owner's value (setValue) and emits changed(value) when the user picks an item with a
// non-empty value. The combo box carries the row's key.
#include <QWidget>

class QComboBox;
class QLabel;

class SettingsDropdownRow : public QWidget
{
    Q_OBJECT
public:
    SettingsDropdownRow(const QString &key, const QStringList &values, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setItemText(const QString &value, const QString &text);
    void setValue(const QString &value);
    QString value() const { return m_value; }

    QComboBox *comboBox() const { return m_combo; }
    QLabel *label() const { return m_label; }

signals:
    void changed(const QString &value);

private:
    void showValue();

    QStringList m_values;
    QString m_value;
    QLabel *m_label = nullptr;
    QComboBox *m_combo = nullptr;
};
