#pragma once
// A stack of named pages. The root navigator of the main window holds the start-up gate as
// its first page; screens push full pages over it and get their result later.
//
//   QFuture<QVariant> result = Navigator::of(this)->push(page, u"editor_new"_s);
//   result.then(this, [](const QVariant &script) { ... });   // invalid QVariant: no result
//   Navigator::of(page)->setPopGuard(page, [page] { return page->mayClose(); });
//   Navigator::of(this)->maybePop();                         // asks the top page first
//
// Every page sits in a MessageArea of its own. The observer hears the name of the page that
// became current (for screen views).
#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class MessageArea;
class QStackedLayout;

class Navigator : public QWidget
{
    Q_OBJECT
public:
    using PopGuard = std::function<bool()>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Shows page on top; the future finishes when it is popped (with the result given to pop).
    QFuture<QVariant> push(QWidget *page, const QString &name);
    // The page may refuse a maybePop (it answers false and closes itself later, if at all).
    void setPopGuard(QWidget *page, PopGuard guard);
    bool canPop() const { return m_pages.size() > 1; }
    // Pops the top page unless its guard refuses; false when nothing was popped.
    bool maybePop();
    // Pops the top page without asking; does nothing on the first page.
    void pop(const QVariant &result = QVariant());
    // Pops the given page (and nothing else) when it is on top.
    bool popPage(QWidget *page, const QVariant &result = QVariant());

    QWidget *topPage() const;
    QString topName() const;
    QStringList pageNames() const;
    int depth() const { return int(m_pages.size()); }
    bool contains(const QWidget *page) const;
    MessageArea *messageAreaOf(const QWidget *page) const;

    void setPageObserver(std::function<void(const QString &name)> observer) { m_observer = std::move(observer); }

    // The nearest navigator around context.
    static Navigator *of(const QWidget *context);

signals:
    void pageChanged(const QString &name);

private:
    struct Page {
        QPointer<QWidget> widget;
        QPointer<MessageArea> area;
        QString name;
        PopGuard guard;
        std::shared_ptr<QPromise<QVariant>> promise;
    };
    void announceTop();

    QStackedLayout *m_stack = nullptr;
    std::vector<Page> m_pages;
    std::function<void(const QString &)> m_observer;
};
