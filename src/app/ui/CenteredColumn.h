#pragma once
// A column at most maxWidth wide, centred in the width it gets, with a fixed inset on every
// side. Its content is one vertical layout, so wrapped labels keep their height-for-width.
#include <QWidget>

class QVBoxLayout;

class CenteredColumn : public QWidget
{
    Q_OBJECT
public:
    CenteredColumn(int maxWidth, int inset, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeColumn(int width);

    int m_maxWidth;
    int m_inset;
    QVBoxLayout *m_layout = nullptr;
};
