// The editor's draft without widgets: Save and Exit after a save in place hands back the stored
// record, and an import counts as a change of a new script only.
#include "library/ScriptEditorDraft.h"
#include "core/Clock.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

// The store callbacks capture this harness, so it must stay where it was built and not be copied
// or moved.
struct DraftHarness {
    FakeClock clock;
    QList<OraScript> inserted, updated;
    ScriptEditorDraft draft;

    explicit DraftHarness(ScriptEditorConfig config = {}) : draft(std::move(config))
    {
        // The clock is installed for the whole application and not only for this draft, so two
        // harnesses must not be alive at the same time.
        setAppClock(&clock);
        // The insert hands back a copy with an id, 100 for the first and 101 for the next, as a
        // database would. The draft learns its id only from this return value.
        draft.setStore({[this](const OraScript &script) {
                            OraScript stored = script;
                            stored.id = 100 + inserted.size();
                            inserted << stored;
                            return stored;
                        },
                        [this](const OraScript &script) { updated << script; }});
    }
    // The fake clock dies with the harness, so the application must let go of it first.
    ~DraftHarness() { setAppClock(nullptr); }
};

TEST(ScriptEditorDraftTest, SaveAndExitAfterASaveInPlaceHandsBackTheStoredRecord)
{
    DraftHarness h;
    h.draft.setTexts({QStringLiteral("Talk"), QStringLiteral("Hello"), QString()});
    ASSERT_TRUE(h.draft.saveInPlace());
    ASSERT_EQ(h.inserted.size(), 1);

    // One minute passes between the two saves, so the date checked below can only come from the
    // second one.
    h.clock.advanceMs(60'000);
    h.draft.setTexts({QStringLiteral("Talk"), QStringLiteral(" Hello at last\n"), QStringLiteral(" notes ")});
    EXPECT_FALSE(h.draft.mayCloseWithoutAsking());
    const std::optional<OraScript> closing = h.draft.saveAndClose();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->id, h.inserted[0].id) << "the opener updates the record instead of adding a second";
    EXPECT_EQ(closing->uuid, h.inserted[0].uuid);
    EXPECT_EQ(closing->content, QStringLiteral("Hello at last"));
    EXPECT_EQ(closing->description, QStringLiteral("notes"));
    // The length of the trimmed text "Hello at last": 5 + 1 + 2 + 1 + 4 = 13, without the leading
    // space and the newline.
    EXPECT_EQ(closing->wordCount, 13);
    EXPECT_EQ(closing->updatedAt, h.clock.now());
    EXPECT_TRUE(h.draft.mayCloseWithoutAsking()) << "closing: nothing asks again";
}

TEST(ScriptEditorDraftTest, AnImportFillsAnEmptyTitleAndKeepsANewScriptChanged)
{
    OraScript stored;
    stored.id = 7;
    stored.title = QStringLiteral("Stored");
    stored.content = QStringLiteral("Old text");
    struct Case {
        const char *name;
        ScriptEditorConfig config;
        QString title;
        // Whether changes remain after the texts are put back to what they were before the import.
        bool changedWhenUndone;
    };
    const Case cases[] = {
        {"new", {}, QStringLiteral("Doc"), true},
        {"stored", {.script = stored}, QStringLiteral("Stored"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DraftHarness h(c.config);
        const ScriptEditorTexts start = h.draft.texts();
        // The import only returns the merged texts; they reach the draft through setTexts, as
        // typed ones do.
        const ScriptEditorTexts imported = h.draft.importDocument(QStringLiteral("Doc"), QStringLiteral("Imported"));
        EXPECT_EQ(imported.title, c.title);
        EXPECT_EQ(imported.content, QStringLiteral("Imported"));
        h.draft.setTexts(imported);
        EXPECT_TRUE(h.draft.hasUnsavedChanges());
        // The texts now equal the starting ones. For the stored script that means nothing to save,
        // but the new one remembers the import and stays changed.
        h.draft.setTexts(start);
        EXPECT_EQ(h.draft.hasUnsavedChanges(), c.changedWhenUndone);
    }
}

} // namespace
