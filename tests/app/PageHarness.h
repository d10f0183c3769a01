/*
 * Gives widget tests a shown window that they can click through. The constructor attaches the
 * container and the texts to the window before the navigator and the first page are built beneath
 * it. Tests then fill that page or push others, click by object name, and read back dialogs,
 * messages and recorded launches.
 */
#pragma once
// A window with a navigator whose first page is a plain widget, the provider container attached,
// English texts, and a URL launcher that records what it is asked to open.
#include "core/AppLocalizations.h"
#include "core/Providers.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"

#include "support/FakeUrlLauncher.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

struct PageHarness {
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    Navigator *navigator = nullptr;
    QWidget *page = nullptr;

    explicit PageHarness(std::vector<ProviderOverride> overrides = {},
                         const AppLocalizations &language = EnglishLocalizations::instance())
    {
        // Cast to the base pointer for the provider, yet the same object as launcher, so tests can
        // read what the app opened.
        overrides.push_back(urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        attachProviderContainer(&window, container.get());
        setAppLocalizations(&window, language);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        page = new QWidget;
        page->setObjectName(QStringLiteral("harness-page"));
        navigator->push(page, QStringLiteral("/"));
        window.resize(900, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~PageHarness()
    {
        // Dialogs go first, while the window and the container still exist; the members then
        // follow in reverse order, window before container.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top))
                delete dialog;
        }
        delete window.layout();
    }

    MessageArea *messages() const { return navigator->messageAreaOf(navigator->topPage()); }
    QString message() const
    {
        MessageArea *area = MessageArea::of(page);
        return area ? area->currentText() : QString();
    }
    // The visible dialog with this key, if any.
    static QDialog *dialog(const QString &key)
    {
        // Hidden dialogs do not count, so a null result also covers one that was closed but not
        // yet deleted.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == key && top->isVisible())
                return qobject_cast<QDialog *>(top);
        }
        return nullptr;
    }
    static void click(QDialog *dialog, const QString &key)
    {
        // A null dialog fails the assertion below just as a missing button does. ASSERT leaves
        // only this helper; the calling test goes on.
        auto *button = dialog ? dialog->findChild<QPushButton *>(key) : nullptr;
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void saveShot(QWidget *widget, const QString &name) { saveScreenshot(widget, name); }
};
