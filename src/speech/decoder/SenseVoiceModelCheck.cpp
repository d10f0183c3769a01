#include "speech/decoder/SenseVoiceModelCheck.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// A bounds-checked reader of the protobuf wire format.
class WireReader
{
public:
    WireReader(const uchar *data, qint64 size) : m_data(data), m_end(size) {}

    bool atEnd() const { return m_pos >= m_end; }

    bool varint(quint64 &value)
    {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_pos >= m_end)
                return false;
            const uchar byte = m_data[m_pos++];
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    // Reads one field header and, for length-delimited fields, the payload's bounds.
    bool field(quint32 &number, int &wireType, const uchar *&payload, qint64 &payloadSize, quint64 &scalar)
    {
        quint64 key = 0;
        if (!varint(key))
            return false;
        number = quint32(key >> 3);
        wireType = int(key & 7);
        payload = nullptr;
        payloadSize = 0;
        switch (wireType) {
        case 0:
            return varint(scalar);
        case 1:
            return skip(8);
        case 5:
            return skip(4);
        case 2: {
            quint64 length = 0;
            if (!varint(length) || length > quint64(m_end - m_pos))
                return false;
            payload = m_data + m_pos;
            payloadSize = qint64(length);
            m_pos += qint64(length);
            return true;
        }
        default:
            return false; // groups are not used by ONNX
        }
    }

private:
    bool skip(qint64 n)
    {
        if (n > m_end - m_pos)
            return false;
        m_pos += n;
        return true;
    }

    const uchar *m_data;
    qint64 m_end;
    qint64 m_pos = 0;
};

template<typename Visit>
bool forEachField(const uchar *data, qint64 size, Visit visit)
{
    WireReader reader(data, size);
    while (!reader.atEnd()) {
        quint32 number = 0;
        int wireType = 0;
        const uchar *payload = nullptr;
        qint64 payloadSize = 0;
        quint64 scalar = 0;
        if (!reader.field(number, wireType, payload, payloadSize, scalar))
            return false;
        if (number == 0)
            return false;
        if (!visit(number, wireType, payload, payloadSize, scalar))
            return false;
    }
    return true;
}

QString text(const uchar *data, qint64 size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), size);
}

// ValueInfoProto.type.tensor_type.shape: the last dim_value, when fixed.
std::optional<qint64> lastFixedDimension(const uchar *valueInfo, qint64 size, bool &ok)
{
    std::optional<qint64> last;
    bool anyDim = false;
    ok = forEachField(valueInfo, size, [&](quint32 n, int wt, const uchar *p, qint64 ps, quint64) {
        if (n != 2 || wt != 2)
            return true; // name, doc string
        return forEachField(p, ps, [&](quint32 tn, int twt, const uchar *tp, qint64 tps, quint64) {
            if (tn != 1 || twt != 2)
                return true; // not a tensor type
            return forEachField(tp, tps, [&](quint32 sn, int swt, const uchar *sp, qint64 sps, quint64) {
                if (sn != 2 || swt != 2)
                    return true; // elem_type
                return forEachField(sp, sps, [&](quint32 dn, int dwt, const uchar *dp, qint64 dps, quint64) {
                    if (dn != 1 || dwt != 2)
                        return true;
                    anyDim = true;
                    last.reset();
                    return forEachField(dp, dps, [&](quint32 vn, int vwt, const uchar *, qint64, quint64 v) {
                        if (vn == 1 && vwt == 0)
                            last = qint64(v);
                        return true;
                    });
                });
            });
        });
    });
    return anyDim ? last : std::nullopt;
}

bool parseNonNegativeInt(const QString &value, qint64 *out = nullptr)
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    if (out)
        *out = number;
    return ok && number >= 0;
}

} // namespace

std::optional<OnnxModelSummary> readOnnxModelSummary(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<OnnxModelSummary> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size <= 0)
        return fail(QStringLiteral("%1 is empty").arg(path));
    // Mapped, so a model of hundreds of megabytes costs only the pages we touch.
    const uchar *data = file.map(0, size);
    QByteArray copy;
    if (!data) {
        copy = file.readAll();
        data = reinterpret_cast<const uchar *>(copy.constData());
    }

    OnnxModelSummary summary;
    bool graphSeen = false;
    bool graphOk = true;
    const bool ok = forEachField(data, size, [&](quint32 n, int wt, const uchar *p, qint64 ps, quint64) {
        if (n == 14 && wt == 2) { // metadata_props
            QString key, value;
            const bool entryOk = forEachField(p, ps, [&](quint32 en, int ewt, const uchar *ep, qint64 eps, quint64) {
                if (ewt == 2 && en == 1)
                    key = text(ep, eps);
                else if (ewt == 2 && en == 2)
                    value = text(ep, eps);
                return true;
            });
            if (entryOk)
                summary.metadata.insert(key, value);
            return entryOk;
        }
        if (n == 7 && wt == 2) { // graph
            graphSeen = true;
            return forEachField(p, ps, [&](quint32 gn, int gwt, const uchar *gp, qint64 gps, quint64) {
                if (gn == 11 && gwt == 2)
                    ++summary.graphInputs;
                if (gn == 12 && gwt == 2) {
                    if (summary.graphOutputs++ == 0)
                        summary.outputVocabSize = lastFixedDimension(gp, gps, graphOk);
                }
                return graphOk;
            });
        }
        return true;
    });
    if (!ok || !graphOk)
        return fail(QStringLiteral("%1 is not a readable ONNX model").arg(path));
    if (!graphSeen)
        return fail(QStringLiteral("%1 has no graph").arg(path));
    return summary;
}

QString checkSenseVoiceModel(const QString &modelPath, const QString &tokensPath)
{
    QString error;
    const auto model = readOnnxModelSummary(modelPath, &error);
    if (!model)
        return error;
    if (model->graphInputs < 4 || model->graphOutputs < 1)
        return QStringLiteral("%1 does not have the SenseVoice inputs and outputs").arg(modelPath);

    static const char *const requiredInts[] = {"vocab_size", "lfr_window_size", "lfr_window_shift", "normalize_samples",
                                               "with_itn",   "without_itn",     "lang_auto",        "lang_zh",
                                               "lang_en",    "lang_ja",         "lang_ko",          "lang_yue"};
    for (const char *key : requiredInts) {
        const auto it = model->metadata.constFind(QLatin1String(key));
        if (it == model->metadata.constEnd())
            return QStringLiteral("'%1' does not exist in the metadata of %2").arg(QLatin1String(key), modelPath);
        if (!parseNonNegativeInt(*it))
            return QStringLiteral("'%1' in the metadata of %2 is not a non-negative integer")
                .arg(QLatin1String(key), modelPath);
    }
    if (model->metadata.contains(QStringLiteral("blank_id")) && !parseNonNegativeInt(model->metadata.value("blank_id")))
        return QStringLiteral("'blank_id' in the metadata of %1 is not a non-negative integer").arg(modelPath);
    qint64 lfrWindow = 0;
    parseNonNegativeInt(model->metadata.value(QStringLiteral("lfr_window_size")), &lfrWindow);
    for (const char *key : {"neg_mean", "inv_stddev"}) {
        const auto it = model->metadata.constFind(QLatin1String(key));
        if (it == model->metadata.constEnd())
            return QStringLiteral("'%1' does not exist in the metadata of %2").arg(QLatin1String(key), modelPath);
        if (it->split(QLatin1Char(',')).size() != 80 * lfrWindow)
            return QStringLiteral("'%1' in the metadata of %2 does not hold %3 values")
                .arg(QLatin1String(key), modelPath)
                .arg(80 * lfrWindow);
    }

    // Every id the model can emit needs a token, or the library aborts mid-decode.
    QFile tokens(tokensPath);
    if (!tokens.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open %1: %2").arg(tokensPath, tokens.errorString());
    QSet<qint64> ids;
    int lineNumber = 0;
    while (!tokens.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(tokens.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        qint64 id = 0;
        if (parts.size() > 2 || !parseNonNegativeInt(parts.last(), &id))
            return QStringLiteral("%1 line %2 is not a 'symbol id' pair").arg(tokensPath).arg(lineNumber);
        ids.insert(id);
    }
    if (ids.isEmpty())
        return QStringLiteral("%1 holds no tokens").arg(tokensPath);
    qint64 vocabulary = 0;
    parseNonNegativeInt(model->metadata.value(QStringLiteral("vocab_size")), &vocabulary);
    if (model->outputVocabSize && *model->outputVocabSize > 0)
        vocabulary = *model->outputVocabSize;
    for (qint64 id = 0; id < vocabulary; ++id)
        if (!ids.contains(id))
            return QStringLiteral("%1 has no token for id %2 of the model's %3")
                .arg(tokensPath)
                .arg(id)
                .arg(vocabulary);
    return QString();
}
