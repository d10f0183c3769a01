#pragma once
// Moves a library from where earlier versions kept it (the user's Documents folder) into the
// app's data folder, once, at start-up. The scripts of the old file's -wal come along: the copy
// is SQLite's own snapshot of everything committed.
//
// The move survives being cut at any point (killed, disk full): the new file takes its name
// only once it is complete, synced and checked, and the old files are removed only after that,
// under a marker that says the move has committed. Running the move again finishes or redoes
// whatever was left:
//   new library + marker     the old files are removed, then the marker;
//   new library, no marker   nothing to do (a library still in the old folder was made apart
//                            from this one and is left alone);
//   no new library           a copy left half-made is removed; an old library is moved anew.
#include <QString>
#include <functional>

class LibraryMove
{
public:
    enum class Step { copy, verify, mark, place, removeOld, finish };
    struct Options {
        // Called before each step; tests stop the move there.
        std::function<void(Step)> beforeStep;
    };

    LibraryMove(QString fromDirectory, QString toDirectory, Options options = {});

    // Whether there is an old library that has not been moved yet.
    bool pending() const;
    // The old library's file.
    QString fromPath() const { return m_fromPath; }
    QString toPath() const { return m_toPath; }

    // Does what is left of the move; nothing when there is nothing to move. Throws DatabaseError
    // (the old library then stays where it was, whole).
    void run();

private:
    void step(Step step);
    void copyAndCheck();
    void removeOld();
    void removeOldLeavingTheRestForLater();

    QString m_fromPath;
    QString m_toPath;
    QString m_copyPath;
    QString m_markerPath;
    Options m_options;
};
