#pragma once
// A Chinese pack whose unit compile waits until the test opens its gate, and notes the thread
// it ran on: lets a test act while a script is being compiled. Open the gate before the test
// ends (a scope guard), or the compile thread waits for ever.
#include "language/ChineseLanguagePack.h"

#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

class CompileGate
{
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int entered() const
    {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }
    // The thread of the last compile that reached the gate.
    QThread *compileThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_thread;
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_thread = QThread::currentThread();
        // A standard condition variable: ThreadSanitizer sees its wait release the lock, which it
        // cannot see inside Qt's.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_entered = 0;
    QThread *m_thread = nullptr;
};

class GatedCompilePack : public ChineseLanguagePack
{
public:
    explicit GatedCompilePack(std::shared_ptr<CompileGate> gate) : m_gate(std::move(gate)) {}
    QList<ScriptUnit> compileUnits(const ScriptContent &content) const override
    {
        m_gate->pass();
        return ChineseLanguagePack::compileUnits(content);
    }

private:
    std::shared_ptr<CompileGate> m_gate;
};
