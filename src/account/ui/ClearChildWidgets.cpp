#include "account/ui/ClearChildWidgets.h"

#include <QLayout>
#include <QWidget>

void clearChildWidgets(QWidget *widget)
{
    if (QLayout *layout = widget->layout()) {
        while (QLayoutItem *item = layout->takeAt(0))
            delete item; // a nested layout goes with its items; their widgets are children below
    }
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}
