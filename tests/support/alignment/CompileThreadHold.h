#pragma once
// Holds the app's one script-compile thread until the test lets it go: a compile asked for
// meanwhile waits behind the hold, while its client, its language pack and its actor are the
// real ones (the hold's own gated pack never reaches an actor). Destroying the hold lets go.
#include "alignment/actor/AlignmentActorClient.h"
#include "language/TextPreprocessor.h"
#include "support/language/GatedCompilePack.h"

#include <memory>

class CompileThreadHold
{
public:
    CompileThreadHold()
        : m_client(std::make_unique<AlignmentActorClient>(
              // A text of its own each time: a compile of a text compiled before is answered from the
              // compile cache without reaching the gate.
              textPreprocessorProvider()
                  .preprocessScriptText(QStringLiteral("编译线程暂被占用。%1").arg(++holds()))
                  .content,
              std::make_shared<GatedCompilePack>(m_gate), AlignmentActorLimits{},
              [](const AlignmentActorUnavailable &) {}))
    {
        m_client->prepareScript();
    }
    ~CompileThreadHold() { release(); }
    CompileThreadHold(const CompileThreadHold &) = delete;
    CompileThreadHold &operator=(const CompileThreadHold &) = delete;

    // True once the compile thread is held.
    bool isHeld() const { return m_gate->entered() == 1; }
    void release() { m_gate->open(); }

private:
    static int &holds()
    {
        static int count = 0;
        return count;
    }

    std::shared_ptr<CompileGate> m_gate = std::make_shared<CompileGate>();
    std::unique_ptr<AlignmentActorClient> m_client;
};
