#pragma once
// The top bar of a pushed page: a back button that pops the page, the title, and room for
// trailing buttons.
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

class PageAppBar : public QWidget
{
    Q_OBJECT
public:
    // keyPrefix names the parts: "<prefix>-back", "<prefix>-title".
    PageAppBar(const QString &keyPrefix, QWidget *page);

    void setTitle(const QString &title);
    void addTrailing(QWidget *widget);
    QToolButton *backButton() const { return m_back; }

private:
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_layout = nullptr;
};
