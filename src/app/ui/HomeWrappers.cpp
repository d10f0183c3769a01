#include "app/ui/HomeWrappers.h"

#include <QVBoxLayout>

PassThroughWrapper::PassThroughWrapper(const QString &name, QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

AutoSyncHost::AutoSyncHost(QWidget *child, QWidget *parent)
    : PassThroughWrapper(QStringLiteral("AutoSyncHost"), child, parent)
{
}

UpdateCheckHost::UpdateCheckHost(QWidget *child, QWidget *parent)
    : PassThroughWrapper(QStringLiteral("UpdateCheckHost"), child, parent)
{
}

ShareImportHost::ShareImportHost(QWidget *child, QWidget *parent)
    : PassThroughWrapper(QStringLiteral("ShareImportHost"), child, parent)
{
}

QWidget *wrapHome(QWidget *home)
{
    return new PasswordRecoveryListener(new AutoSyncHost(new UpdateCheckHost(new ShareImportHost(home))));
}
