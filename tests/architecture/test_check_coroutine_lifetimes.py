#!/usr/bin/env python3
"""The coroutine lifetime check on small sources: each fault is found, and what is safe passes."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_coroutine_lifetimes as check  # noqa: E402

SESSION = '''
class Session : public std::enable_shared_from_this<Session> {
public:
    QFuture<void> stop();
    static QFuture<void> settle(QFuture<void> pending);
    QFuture<void> inlineStop() { auto self = shared_from_this(); co_await m_pending; }
private:
    QFuture<void> m_pending;
};
'''

# (source, the start of the one message expected, or None when it passes)
CASES = [
    # Parameters
    ('QFuture<void> f(const QString &text) { co_await pending; }', 'coroutine f takes "const QString & text"'),
    ('QFuture<void> f(QWidget *page) { co_await pending; use(page); }', 'coroutine f takes "QWidget * page"'),
    ('QFuture<void> f(QString &&text) { co_await pending; }', 'coroutine f takes "QString && text"'),
    ('QFuture<void> f(QString text, std::function<void(const QString &)> done = {}) { co_await pending; }', None),
    ('QFuture<int> f(const QString &text) { co_return text.size(); }', None),  # never suspends
    ('int f(const QString &text) { return text.size(); }', None),
    ('auto f(const QString &text) -> QFuture<void> { co_await pending; }', 'coroutine f takes "const QString & text"'),
    # Lambdas
    ('void g() { auto run = [this]() -> QFuture<void> { co_await pending; }; }', 'lambda coroutine captures [this]'),
    ('void g() { auto run = [&] { co_await pending; }; }', 'lambda coroutine captures [&]'),
    ('void g() { auto run = [x](int y) mutable -> QFuture<void> { co_await pending; }; }',
     'lambda coroutine captures [x]'),
    ('void g() { auto run = [](QString text) -> QFuture<void> { co_await pending; }; }', None),
    ('void g() { auto run = [self](int x) { return x; }; }', None),
    # Member coroutines
    (SESSION + 'QFuture<void> Session::stop() { co_await m_pending; }', 'member coroutine Session::stop'),
    (SESSION + 'QFuture<void> Session::stop() { auto self = shared_from_this(); co_await m_pending; }', None),
    (SESSION + 'QFuture<void> Session::stop() { const QPointer<Session> guard(this); co_await m_pending; }',
     None),
    (SESSION + 'QFuture<void> Session::settle(QFuture<void> pending) { co_await pending; }', None),
    (SESSION + 'QFuture<void> Session::stop() { const auto keep = self(); co_await m_pending; }', None),
    (SESSION + 'QFuture<void> Session::stop() { std::weak_ptr<bool> alive = m_alive; co_await m_pending; }',
     None),
    (SESSION + 'QFuture<void> Session::stop() { std::weak_ptr<bool> alive = other; co_await m_pending; }',
     'member coroutine Session::stop'),
    # Local references
    ('QFuture<void> f(Box box) { const QString &name = box.name(); co_await pending; use(name); }',
     'reference name in coroutine f'),
    ('QFuture<void> f(QStringList names) { for (const QString &name : names) { co_await pending; } }',
     'reference name in coroutine f'),
    ('QFuture<void> f(Pairs pairs) { for (const auto &[key, value] : pairs) co_await pending; }',
     'reference [key , value] in coroutine f'),
    ('QFuture<void> f(Box box) { { const QString &name = box.name(); use(name); } co_await pending; }', None),
    ('QFuture<void> f(QStringList names) { for (const QString &name : names) use(name); co_await pending; }',
     None),
    ('QFuture<void> f(int a, int b) { bool c = a & b; co_await pending; }', None),
    # Awaited operands
    ('QFuture<void> f(Box box) { co_await box.load(); }', 'co_await in f awaits an expression'),
    ('QFuture<void> f(Box box) { const int n = co_await count(box); }', 'co_await in f awaits an expression'),
    ('QFuture<void> f(QFuture<int> p) { const int n = co_await p; co_await std::move(p); }', None),
    ('QFuture<void> f(std::optional<QFuture<void>> p) { if (p) co_await *p; }', None),
    # Text that only looks like code
    ('// QFuture<void> f(const QString &text) { co_await g(text); }\nint x;', None),
    ('const char *s = "QFuture<void> f(const QString &t) { co_await g(t); }";', None),
    ("bool f(QChar c, int n) { return c == u'(' && n > 1'000; }\nQFuture<void> g(int &n) { co_await p; }",
     'coroutine g takes "int & n"'),
]


class CoroutineLifetimeCheckTest(unittest.TestCase):
    def test_cases(self):
        for source, expected in CASES:
            with self.subTest(source=source):
                messages = [message for _, message in check.check_text(source)]
                if expected is None:
                    self.assertEqual(messages, [])
                else:
                    self.assertEqual(len(messages), 1, messages)
                    self.assertTrue(messages[0].startswith(expected), messages[0])

    def test_lines_and_tree(self):
        import tempfile
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'src', 'core'))
            with open(os.path.join(root, 'src', 'core', 'Session.h'), 'w', encoding='utf-8') as header:
                header.write(SESSION)
            with open(os.path.join(root, 'src', 'core', 'Session.cpp'), 'w', encoding='utf-8') as source:
                source.write('#include "core/Session.h"\n\nQFuture<void> Session::stop()\n{\n    co_await m_pending;\n}\n')
            problems = check.check(root)
        # The class is known from its header, so the definition in the .cpp is a member's.
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith(os.path.join('src', 'core', 'Session.cpp') + ':3: member coroutine'),
                        problems[0])


if __name__ == '__main__':
    unittest.main()
