#pragma once
// What the home does to scripts: select, create and edit through the editor page, start the
// prompter, delete after a confirmation, import and export. It holds only the container and
// reads the providers at call time, so a home may make a fresh one whenever it likes.
#include "library/OraScript.h"

#include <QFuture>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class ProviderContainer;

class QDialog;
// The delete confirmation, opened window-modal over context's window (it deletes itself when
// closed): accepted() for Delete; Cancel and any other dismissal reject it.
QDialog *openDeleteScriptDialog(QWidget *context, const QString &title);
// The confirmation's message: the two parts around the title (quotes in English and Chinese,
// corner brackets from the Japanese parts themselves).
QString deleteScriptMessage(const QString &title);

class HomeActions
{
public:
    explicit HomeActions(ProviderContainer &container) : m_container(container) {}

    void selectScript(const OraScript &script);
    void selectScriptId(qint64 id);
    // Finishes when the editor closed; Save and Exit has stored its script by then (a store that
    // fails keeps the editor open).
    QFuture<void> createNewScript(QWidget *context);
    QFuture<void> editScript(QWidget *context, const OraScript &script);
    QFuture<void> startPrompter(QWidget *context, const OraScript &script);
    // A failure is shown in context's message area.
    void deleteScript(QWidget *context, const OraScript &script);
    void confirmAndDeleteScript(QWidget *context, const OraScript &script, const std::function<void()> &remove);
    void importDocumentFromPicker(QWidget *context);
    void exportScript(QWidget *context, const OraScript &script, std::optional<QRect> origin);

    // The message shown when deleting a script failed.
    static QString deleteFailedMessage(const QString &error);

private:
    QFuture<void> runEditor(QWidget *context, struct ScriptEditorConfig config, bool isNew);

    ProviderContainer &m_container;
};
