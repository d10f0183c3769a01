/*
 * Builds a scrolling list of recordings and carries out what the user picks on a row. The
 * provider's list comes in through setRecordings, and rebuildRows turns its first m_visibleCount
 * entries into widgets. Paging, the busy state and a language change go through the same full
 * rebuild, because a row fixes its texts and state when it is constructed. Rows hold a copy of
 * their recording and call back into the section to open, export or retry, and the section reports
 * failures in its message area. A service that could not be obtained stays null, and those three
 * actions check for it.
 */
#include "recording/ui/RecentRecordingsSection.h"

#include "core/Log.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/documents/ShareSheet.h"
#include "recording/MediaStoreChannel.h"
#include "recording/RecentRecordingsService.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString settingsTag = QStringLiteral("Settings");
const QString separator = QStringLiteral(" · ");
constexpr int subtitleMaxLines = 6;

QString dateText(const RecentRecording &recording)
{
    return recording.createdAt().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Lays out text at width and draws at most maxLines lines, the last one cut with an ellipsis.
class ClampedText
{
public:
    // Stores its input only. layout() has to run before draw(), which paints the lines and uses
    // the width that the last layout() left behind; without it nothing is painted.
    ClampedText(const QString &text, const QFont &font, int maxLines) : m_text(text), m_font(font), m_maxLines(maxLines)
    {
    }

    // The height the text takes at width.
    double layout(double width)
    {
        m_lines.clear();
        m_width = width;
        double height = 0;
        const QFontMetricsF metrics(m_font);
        const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
        for (const QString &paragraph : paragraphs) {
            QTextLayout layout(paragraph, m_font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width must be set before textStart and textLength are used, since it is what
                // decides where the line breaks.
                line.setLineWidth(width);
                // Reached only when the paragraph has one line more than fits. With a limit of
                // six, the seventh line makes the sixth be replaced by its own text plus the rest
                // of the paragraph, cut to width with an ellipsis.
                if (int(m_lines.size()) == m_maxLines) {
                    m_lines.last() =
                        metrics.elidedText(m_lines.last() + paragraph.mid(line.textStart()), Qt::ElideRight, width);
                    break;
                }
                m_lines.append(paragraph.mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
            if (paragraph.isEmpty() && int(m_lines.size()) < m_maxLines)
                m_lines.append(QString());
            // Paragraphs after the limit are not laid out. This also ensures that the last stored
            // line belongs to the same paragraph as the overflowing text joined to it above.
            if (int(m_lines.size()) >= m_maxLines)
                break;
        }
        height = m_lines.size() * metrics.lineSpacing();
        return height;
    }

    void draw(QPainter &painter, const QPointF &topLeft) const
    {
        painter.setFont(m_font);
        const QFontMetricsF metrics(m_font);
        double y = topLeft.y();
        for (const QString &line : m_lines) {
            painter.drawText(QRectF(topLeft.x(), y, m_width, metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += metrics.lineSpacing();
        }
    }

private:
    QString m_text;
    QFont m_font;
    int m_maxLines;
    double m_width = 0;
    QStringList m_lines;
};

// A tool button with a menu that shows only its icon (no menu arrow).
class MenuIconButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Only the copied style option loses its menu flags, so the style draws no arrow while the
        // button itself keeps its menu and still opens it on a press.
        option.features &= ~(QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu);
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

// The film icon of the rows, drawn once per colour and ratio.
QPixmap filmIcon(const QColor &color, int size, qreal ratio)
{
    // The key carries everything that changes the pixels, alpha included, so a new palette colour
    // or a screen with another ratio gets its own entry. The cache may drop entries at any time;
    // the icon is then drawn again.
    const QString key =
        QStringLiteral("recent-recording-film-%1-%2-%3").arg(color.name(QColor::HexArgb)).arg(size).arg(ratio);
    QPixmap icon;
    if (!QPixmapCache::find(key, &icon)) {
        icon = materialIconPixmap(QStringLiteral("movie"), color, size, ratio);
        QPixmapCache::insert(key, icon);
    }
    return icon;
}

// One recording: film icon, title, a subtitle of at most six lines and, for a recording only in
// the app, a menu of retry and export; a divider under it unless it is the last row shown.
class RecentRecordingRow : public QWidget
{
public:
    static constexpr int padding = 16;
    static constexpr int iconSize = 24;
    static constexpr int menuSize = 40;

    RecentRecordingRow(const RecentRecording &recording, RecentRecordingsSection *section, bool busy, bool divider,
                       QWidget *parent)
        : QWidget(parent), m_recording(recording), m_section(section), m_busy(busy), m_divider(divider)
    {
        setObjectName(QStringLiteral("recent-recording-row"));
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, so that paintEvent looks at
        // underMouse() again.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_title = recordingRowTitle(recording);
        // The line feed separates date and save state from the location. ClampedText splits on it,
        // so the location starts on a line of its own, and both parts share the limit of six
        // lines.
        m_subtitle =
            dateText(recording) + separator +
            (recording.savedToGallery
                 ? QCoreApplication::translate("RecentRecordingsSection", "Saved to gallery")
                 : QCoreApplication::translate("RecentRecordingsSection", "In app only, not saved to gallery")) +
            QLatin1Char('\n') +
            (recording.savedToGallery ? QCoreApplication::translate("RecentRecordingsSection", "System Gallery")
                                      : recording.path);
        setAccessibleName(m_title);
        setAccessibleDescription(m_subtitle);
        // The menu exists only while the recording is outside the gallery and its local copy has
        // not been deleted. m_menuButton stays null otherwise, which also gives the text more room
        // through textRightReserve().
        if (!recording.savedToGallery && !recording.localCopyDeleted) {
            m_menuButton = new MenuIconButton(this);
            m_menuButton->setObjectName(QStringLiteral("recent-recording-menu"));
            m_menuButton->setAutoRaise(true);
            m_menuButton->setFixedSize(menuSize, menuSize);
            m_menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), palette().color(QPalette::Text), 22));
            m_menuButton->setEnabled(!busy);
            m_menuButton->setPopupMode(QToolButton::InstantPopup);
            auto *menu = new QMenu(m_menuButton);
            QAction *retry =
                menu->addAction(QCoreApplication::translate("RecentRecordingsSection", "Retry saving to gallery"));
            retry->setObjectName(QStringLiteral("recent-recording-retry"));
            QAction *exportAction = menu->addAction(QCoreApplication::translate("RecentRecordingsSection", "Export"));
            exportAction->setObjectName(QStringLiteral("recent-recording-export"));
            // The actions hold the section through a QPointer and the recording by value, so
            // neither lambda reads the row's own members.
            QPointer<RecentRecordingsSection> owner = section;
            QObject::connect(retry, &QAction::triggered, this, [owner, recording] {
                if (owner)
                    owner->retrySaveToGallery(recording);
            });
            QObject::connect(exportAction, &QAction::triggered, this, [owner, recording] {
                if (owner)
                    owner->exportRecording(recording);
            });
            m_menuButton->setMenu(menu);
        }
    }

    QMenu *menu() const { return m_menuButton ? m_menuButton->menu() : nullptr; }

    // The width of 320 is nominal; the height is the one needed at the row's present width.
    // Layouts get the height for the width they assign from heightForWidth().
    QSize sizeHint() const override
    {
        const int textWidth = qMax(80, width() - textLeft() - textRightReserve());
        return QSize(320, measure(textWidth));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return measure(qMax(80, width - textLeft() - textRightReserve())); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && !m_busy)
            painter.fillRect(rect(), palette().color(QPalette::Text).lighter(100).rgba() & 0x0FFFFFFF);
        const QColor text = palette().color(QPalette::Text);
        QColor secondary = text;
        secondary.setAlphaF(0.65f);
        // This has to be the same width that heightForWidth() measures with. If the two differed,
        // the subtitle could wrap to more lines than the row has height for.
        const int textWidth = qMax(80, width() - textLeft() - textRightReserve());
        const QFont titleFont = this->titleFont();
        const QFontMetricsF titleMetrics(titleFont);
        ClampedText subtitle(m_subtitle, subtitleFont(), subtitleMaxLines);
        const double subtitleHeight = subtitle.layout(textWidth);
        // The title, a gap of 2 and the subtitle are centred as one block: in a row 80 high with
        // 60 of content, the title starts at 10.
        const double contentHeight = titleMetrics.lineSpacing() + 2 + subtitleHeight;
        const double top = (height() - contentHeight) / 2;
        painter.drawPixmap(padding, int((height() - iconSize) / 2), filmIcon(secondary, iconSize, devicePixelRatioF()));
        if (m_divider) {
            QColor line = text;
            line.setAlphaF(0.12f);
            painter.fillRect(QRectF(0, height() - 1, width(), 1), line);
        }
        painter.setFont(titleFont);
        painter.setPen(text);
        painter.drawText(QRectF(textLeft(), top, textWidth, titleMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
        painter.setPen(secondary);
        subtitle.draw(painter, QPointF(textLeft(), top + titleMetrics.lineSpacing() + 2));
    }

    // The button is not in a layout, so it is placed by hand after each resize. In a row 320 wide
    // its left edge is at 320 - 8 - 40 = 272, while the text ends at 320 - 56 = 264, which leaves
    // 8 between them.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_menuButton)
            m_menuButton->move(width() - padding / 2 - menuSize, (height() - menuSize) / 2);
    }

    // Opens the recording when the left button is released inside the row, so dragging out before
    // letting go cancels the click. Nothing happens while the section is busy or once it has been
    // destroyed.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (m_busy || !m_section)
            return;
        m_section->openRecording(m_recording);
    }

private:
    // Text starts at 16 + 24 + 16 = 56. Together with the right reserve, a row 320 wide leaves 208
    // for text when it has a menu and 248 when it has none; callers hold the result to at least
    // 80.
    int textLeft() const { return padding + iconSize + 16; }
    int textRightReserve() const { return padding + (m_menuButton ? menuSize : 0); }
    QFont titleFont() const
    {
        QFont result = font();
        result.setPixelSize(15);
        result.setWeight(QFont::Medium);
        return result;
    }
    QFont subtitleFont() const
    {
        QFont result = font();
        result.setPixelSize(13);
        return result;
    }
    // Adds up the same parts that paintEvent stacks, including the gap of 2, then rounds up and
    // adds 10 above and below: 52.4 of content gives 53 + 20 = 73. A change to the spacing or
    // fonts in one place must be made in the other.
    int measure(int textWidth) const
    {
        ClampedText subtitle(m_subtitle, subtitleFont(), subtitleMaxLines);
        const double height = QFontMetricsF(titleFont()).lineSpacing() + 2 + subtitle.layout(textWidth);
        return int(std::ceil(height)) + 2 * 10;
    }

    RecentRecording m_recording;
    QPointer<RecentRecordingsSection> m_section;
    bool m_busy = false;
    bool m_divider = false;
    QString m_title;
    QString m_subtitle;
    QToolButton *m_menuButton = nullptr;
};

} // namespace

// The opener is a provider value so that it can be replaced. This default reports an error only
// when openUrl returns false, and the message it gives then is shown to the user after the
// section's own failure text.
const Provider<RecordingFileOpener> recordingFileOpenerProvider(
    [](ProviderRef &) -> RecordingFileOpener {
        return [](const QString &path) {
            if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                return FileOpenResult{QStringLiteral("done"), QStringLiteral("done")};
            return FileOpenResult{QStringLiteral("error"), QStringLiteral("No application can open this file")};
        };
    },
    "recordingFileOpenerProvider");

// Only the minutes are capped, the seconds still come from the full duration: 45 gives "00:45",
// and 36005, which is 600 minutes and 5 seconds, gives "599:05". recordingRowTitle passes only
// values above zero.
QString recordingDurationText(qint64 durationSeconds)
{
    const qint64 minutes = qBound(qint64(0), durationSeconds / 60, qint64(599));
    const qint64 seconds = durationSeconds % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

// A quality of "unknown" counts as missing, and so does a duration of zero or less. Quality "HD"
// with 125 seconds gives "HD · 02:05"; with neither part the date stands in, so the title is not
// left blank.
QString recordingRowTitle(const RecentRecording &recording)
{
    QStringList parts;
    if (!recording.quality.isEmpty() && recording.quality != QLatin1String("unknown"))
        parts << recording.quality;
    if (recording.durationSeconds > 0)
        parts << recordingDurationText(recording.durationSeconds);
    return parts.isEmpty() ? dateText(recording) : parts.join(separator);
}

RecentRecordingsSection::RecentRecordingsSection(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("recent-recordings-section"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_messages = new MessageArea(nullptr, this);
    outer->addWidget(m_messages);

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_emptyView = new QWidget;
    auto *emptyLayout = new QVBoxLayout(m_emptyView);
    m_emptyLabel = new QLabel;
    m_emptyLabel->setObjectName(QStringLiteral("recent-recordings-empty"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyLabel);
    stack->addWidget(m_emptyView);

    m_listView = new QWidget;
    auto *list = new QVBoxLayout(m_listView);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("recent-recordings-title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setContentsMargins(16, 12, 16, 8);
    list->addWidget(m_title);
    m_busyBar = new QProgressBar;
    m_busyBar->setObjectName(QStringLiteral("recent-recordings-busy"));
    // Equal minimum and maximum put the bar in its indeterminate mode, as the retry reports no
    // progress.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(3);
    m_busyBar->setVisible(false);
    list->addWidget(m_busyBar);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("recent-recordings-list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHost = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch keeps a short list at the top. It must stay the last item of the layout:
    // rebuildRows inserts in front of it and stops clearing when one item is left.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    list->addWidget(m_scroll, 1);
    stack->addWidget(m_listView, 1);
    m_messages->setContent(content);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreIfNearEnd(); });
    // The range is watched as well as the position, because a resize or new rows can bring the end
    // of the list within reach without any scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { loadMoreIfNearEnd(); });

    retranslate();
    // Getting the provider may throw. The section then shows its empty view instead of passing the
    // exception to whoever creates it. The current list is read explicitly after subscribing and
    // takes the same path as later updates.
    try {
        m_service = container.notifier(recentRecordingsProvider);
        m_subscription = container.listen(
            recentRecordingsProvider,
            [this](const QList<RecentRecording> &, const QList<RecentRecording> &next) { setRecordings(next); });
        setRecordings(container.read(recentRecordingsProvider));
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("Recent recordings unavailable: ") + QString::fromUtf8(error.what()), settingsTag);
        setRecordings({});
    }
}

RecentRecordingsSection::~RecentRecordingsSection() = default;

QList<QWidget *> RecentRecordingsSection::rows() const
{
    return m_rows;
}

// m_visibleCount is left as it is, so an update does not send a user who has scrolled down back to
// the first page. It may exceed the size of a shorter new list; rebuildRows takes the smaller of
// the two.
void RecentRecordingsSection::setRecordings(const QList<RecentRecording> &recordings)
{
    m_recordings = recordings;
    rebuildRows();
}

void RecentRecordingsSection::rebuildRows()
{
    const bool empty = m_recordings.isEmpty();
    m_emptyView->setVisible(empty);
    m_listView->setVisible(!empty);
    // Keeps the half-built list from being painted while rows are deleted and created.
    setUpdatesEnabled(false);
    for (QWidget *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    // Deleting a widget takes it out of its layout, so after the loop above only the progress row
    // can still stand before the stretch. The order matters: run first, this loop would delete the
    // rows that m_rows still points to, and they would be deleted twice.
    while (m_rowsLayout->count() > 1) {
        QLayoutItem *item = m_rowsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_progressRow = nullptr;
    // With 45 recordings and a visible count of 20, this builds 20 rows, the last without a
    // divider, and the progress row follows because 20 is less than 45. At 45 of 45 there is no
    // progress row.
    const int shown = qMin(m_visibleCount, int(m_recordings.size()));
    int at = 0;
    for (int i = 0; i < shown; ++i) {
        auto *row = new RecentRecordingRow(m_recordings.at(i), this, m_busy, i + 1 < shown, m_rowsHost);
        m_rowsLayout->insertWidget(at++, row);
        m_rows.append(row);
    }
    if (shown < m_recordings.size()) {
        m_progressRow = new QWidget(m_rowsHost);
        m_progressRow->setObjectName(QStringLiteral("recent-recordings-more"));
        auto *layout = new QHBoxLayout(m_progressRow);
        layout->setContentsMargins(0, 12, 0, 12);
        layout->addStretch(1);
        layout->addWidget(new CircularProgressIndicator(m_progressRow));
        layout->addStretch(1);
        m_rowsLayout->insertWidget(at++, m_progressRow);
    }
    setUpdatesEnabled(true);
}

// Raises the visible count by one page when the end is near: 45 recordings go from 20 to 40 to 45.
// Once all are visible it returns early, so later scroll signals cost nothing.
void RecentRecordingsSection::loadMoreIfNearEnd()
{
    if (m_recordings.isEmpty() || m_visibleCount >= m_recordings.size())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Both values are in pixels. With a maximum of 900, position 659 is still 241 away and does
    // nothing, while 660 is exactly 240 away and loads.
    if (bar->maximum() - bar->value() > loadMoreDistance)
        return;
    m_visibleCount = qMin(m_visibleCount + pageSize, int(m_recordings.size()));
    // Not from inside the scroll bar's own signal: the rows it belongs to are replaced.
    QTimer::singleShot(0, this, [this] { rebuildRows(); });
}

// Rows take the busy flag in their constructor, so changing it means building them anew; this is
// what disables their menus and clicks. The early return spares that work when the state stays the
// same.
void RecentRecordingsSection::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    m_busyBar->setVisible(busy);
    rebuildRows();
}

QString RecentRecordingsSection::openFailureText() const
{
    return tr("Unable to open this recording file.");
}

void RecentRecordingsSection::openRecording(const RecentRecording &recording)
{
    logDebug(QStringLiteral("Attempting to open recording: ") + recording.path, settingsTag);
    try {
        // A missing service is handled like a missing file: the user gets the general failure text
        // and no opener is called.
        const std::optional<QString> path = m_service ? m_service->resolveLocalRecordingPath(recording) : std::nullopt;
        if (!path) {
            logWarning(QStringLiteral("Recording file does not exist at path: ") + recording.path, settingsTag);
            showRecordingSnack(openFailureText());
            return;
        }
        // Read on each call rather than stored, and inside the try, since both the provider and
        // the opener may throw.
        const RecordingFileOpener opener = m_container.read(recordingFileOpenerProvider);
        logDebug(QStringLiteral("Opening recording file: ") + *path, settingsTag);
        const FileOpenResult result = opener(*path);
        logDebug(QStringLiteral("Open recording result: ") + result.kind + QStringLiteral(" ") + result.message,
                 settingsTag);
        if (result.kind != QLatin1String("done"))
            showRecordingSnack(openFailureText() + QStringLiteral(": ") + result.message);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Error opening file: ") + QString::fromUtf8(error.what()), settingsTag);
        showRecordingSnack(openFailureText());
    }
}

void RecentRecordingsSection::exportRecording(const RecentRecording &recording)
{
    QRect origin;
    // The origin is the section's rectangle in window coordinates. It stays a null rectangle when
    // the section is hidden or has no window yet, as there is no meaningful position to map then.
    if (testAttribute(Qt::WA_WState_Created) && isVisible())
        origin = QRect(mapTo(window(), QPoint(0, 0)), size());
    const std::optional<QString> path = m_service ? m_service->resolveLocalRecordingPath(recording) : std::nullopt;
    if (!path) {
        showRecordingSnack(openFailureText());
        return;
    }
    QPointer<RecentRecordingsSection> self = this;
    // Only a failure is reported here. It can arrive after the section has been destroyed, hence
    // the check of the QPointer.
    shareExportFile(m_container, *path, origin, QString()).onFailed(this, [self](const std::exception &error) {
        if (self)
            self->showRecordingSnack(self->openFailureText() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    });
}

void RecentRecordingsSection::retrySaveToGallery(const RecentRecording &recording)
{
    // Must come before setBusy(true): with no service there would be no outcome to switch the busy
    // state off again.
    if (!m_service)
        return;
    setBusy(true);
    QPointer<RecentRecordingsSection> self = this;
    m_service->retrySaveRecordingToGallery(recording).then(this, [self](const GalleryRetryOutcome &outcome) {
        if (!self)
            return;
        // The rows become usable again before the message is shown. An outcome with no error text
        // matches no known code, so it ends in the last branch and is reported as "unknown".
        self->setBusy(false);
        if (outcome.saved)
            self->showRecordingSnack(tr("Saved to gallery"));
        else if (outcome.error == QLatin1String("photo_add_permission_denied"))
            self->showRecordingSnack(tr("No permission to save to the gallery."));
        else
            self->showRecordingSnack(tr("Could not save to gallery: ") +
                                     outcome.error.value_or(QStringLiteral("unknown")));
    });
}

void RecentRecordingsSection::showRecordingSnack(const QString &text)
{
    if (m_messages)
        m_messages->showMessage(text);
}

void RecentRecordingsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_channelEnsured)
        return;
    // Set before the timer is started, so that hiding and showing the section again does not queue
    // a second read. It also means that a failed read is logged once and not repeated by this
    // section.
    m_channelEnsured = true;
    QPointer<RecentRecordingsSection> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        try {
            // The value is not used; the read is there to have the provider created. It waits for
            // the event loop so that it does not run inside the show event.
            self->m_container.read(mediaStoreProvider);
        } catch (const std::exception &error) {
            logWarning(QStringLiteral("Media store unavailable: ") + QString::fromUtf8(error.what()), settingsTag);
        }
    });
}

// Row texts are translated when a row is built, so existing rows have to be replaced. The call
// from the constructor comes before any recordings are set and touches the two labels only.
void RecentRecordingsSection::retranslate()
{
    m_emptyLabel->setText(tr("No recent recordings"));
    m_title->setText(tr("Recent Recordings"));
    if (!m_recordings.isEmpty())
        rebuildRows();
}

void RecentRecordingsSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

RecentRecordingsPage::RecentRecordingsPage(ProviderContainer &container, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recent-recordings-page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 0);
    m_back = new QToolButton;
    m_back->setObjectName(QStringLiteral("recent-recordings-back"));
    m_back->setAutoRaise(true);
    m_back->setIcon(materialIcon(QStringLiteral("arrow_back"), palette().color(QPalette::Text), 22));
    m_back->setIconSize(QSize(22, 22));
    bar->addWidget(m_back);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_section = new RecentRecordingsSection(container, this);
    layout->addWidget(m_section, 1);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // Outside a navigator the pointer is null and the button does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    retranslate();
}

// Qt passes a language change on to child widgets, so the section translates itself and only the
// page's own button is handled here.
void RecentRecordingsPage::retranslate()
{
    m_back->setToolTip(tr("Back"));
}

void RecentRecordingsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
