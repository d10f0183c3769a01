#pragma once
// A titled group of settings rows: the title (small title style, weight 600, muted colour,
// indented 8 with 6 below), the rows in order, 20 of space below the group.
#include <QWidget>

class QLabel;
class QVBoxLayout;

class SettingsGroup : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsGroup(const QString &key, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    void addRow(QWidget *row);

private:
    QLabel *m_title = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
