/*
 * Finds the sherpa-onnx shared library at run time and resolves the functions the decoder calls.
 * Candidate paths are tried in order until one file opens and has every required symbol. Only then
 * are the handle, function table and path stored, so a failed attempt leaves the object unloaded
 * and load() can be called again. Failures are gathered into one error text.
 */
#include "speech/decoder/SherpaOnnxLibrary.h"

#include "core/AppLibraryLocation.h"
#include "core/BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

SherpaOnnxLibrary &SherpaOnnxLibrary::instance()
{
    // Built on the first call; C++ makes this initialisation happen once even when threads race
    // for it.
    static SherpaOnnxLibrary library;
    return library;
}

QStringList SherpaOnnxLibrary::candidatePaths()
{
    const QString name = QString::fromLatin1(fileName);
    const QByteArray overrideDir = qgetenv("ORATELLE_SHERPA_ONNX_DIR");
    // Returns a single path, so a wrong override fails instead of quietly picking up another copy.
    if (!overrideDir.isEmpty())
        return {QDir(QString::fromLocal8Bit(overrideDir)).filePath(name)};
    QStringList paths;
    // applicationDirPath() needs an application object, so these two places are left out when none
    // exists yet.
    if (QCoreApplication::instance()) {
        const QDir appDir(QCoreApplication::applicationDirPath());
        paths << appDir.filePath(QStringLiteral("sherpa-onnx/") + name) << appDir.filePath(name);
    }
    const QString libraryDir = appLibraryDirectory();
    if (!libraryDir.isEmpty())
        paths << QDir(libraryDir).filePath(QStringLiteral("sherpa-onnx/") + name);
    const QString thirdParty = QString::fromUtf8(buildconfig::thirdPartyDir);
    if (!thirdParty.isEmpty())
        paths << QDir(thirdParty).filePath(QStringLiteral("sherpa-onnx/") + name);
    paths << name;
    return paths;
}

bool SherpaOnnxLibrary::load()
{
    if (m_loaded)
        return true;
    QStringList errors;
    for (const QString &path : candidatePaths()) {
        // A bare name has to reach dlopen, which searches the loader's path; an existence check
        // would look in the current directory instead.
        const bool bare = !path.contains(QLatin1Char('/'));
        if (!bare && !QFileInfo::exists(path))
            continue;
        // RTLD_NOW makes unresolved dependencies fail here and not at a later call. RTLD_LOCAL
        // keeps the library's symbols from serving libraries loaded afterwards.
        void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            errors << QString::fromLocal8Bit(dlerror());
            continue;
        }
        SherpaOnnxFunctions f;
        bool complete = true;
        // Takes the pointer type from the slot itself, so each symbol is cast to its declared
        // signature. A missing symbol does not end the binding, so the error lists all that are
        // missing from this file.
        auto bind = [&](auto &slot, const char *symbol) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, symbol));
            if (!slot) {
                complete = false;
                errors << path + QStringLiteral(": missing ") + QLatin1String(symbol);
            }
        };
        bind(f.createOfflineRecognizer, "SherpaOnnxCreateOfflineRecognizer");
        bind(f.destroyOfflineRecognizer, "SherpaOnnxDestroyOfflineRecognizer");
        bind(f.createOfflineStream, "SherpaOnnxCreateOfflineStream");
        bind(f.destroyOfflineStream, "SherpaOnnxDestroyOfflineStream");
        bind(f.acceptWaveformOffline, "SherpaOnnxAcceptWaveformOffline");
        bind(f.decodeOfflineStream, "SherpaOnnxDecodeOfflineStream");
        bind(f.getOfflineStreamResult, "SherpaOnnxGetOfflineStreamResult");
        bind(f.destroyOfflineRecognizerResult, "SherpaOnnxDestroyOfflineRecognizerResult");
        bind(f.getVersionStr, "SherpaOnnxGetVersionStr");
        if (!complete) {
            // The table filled from this handle is local and is dropped with it, so no pointer
            // into the closed library reaches functions().
            dlclose(handle);
            continue;
        }
        m_handle = handle;
        m_functions = f;
        m_path = path;
        m_loaded = true;
        m_error.clear();
        return true;
    }
    // Paths that do not exist add no error, so the list can be empty, for example when the
    // override folder lacks the file.
    m_error = errors.isEmpty() ? QStringLiteral("%1 not found").arg(QLatin1String(fileName))
                               : errors.join(QStringLiteral("; "));
    return false;
}

QString SherpaOnnxLibrary::version() const
{
    return m_loaded && m_functions.getVersionStr ? QString::fromUtf8(m_functions.getVersionStr()) : QString();
}
