#pragma once
// The list of personal information the app collects and shares, opened from the About
// section of the settings.
#include <QWidget>

class PageAppBar;
class QLabel;

class PersonalInformationPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 720;

    explicit PersonalInformationPage(QWidget *parent = nullptr);

    // The visible texts in page order (heading, items, note).
    QStringList texts() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    PageAppBar *m_appBar = nullptr;
    QLabel *m_intro = nullptr;
    QLabel *m_collectedHeading = nullptr;
    QList<QLabel *> m_collected;
    QLabel *m_sharedHeading = nullptr;
    QList<QLabel *> m_shared;
    QLabel *m_note = nullptr;
};
