/*
 * Paints a round avatar whose content is chosen when the widget is built. The constructor calls
 * load(), which settles on the cached file or the placeholder at once, or starts a download whose
 * callback finishes the choice later. The outcome is kept in m_shown, with the pixels in
 * m_picture; paintEvent() reads both and loads nothing itself.
 */
#include "account/ui/AccountAvatar.h"

#include "account/AvatarCache.h"
#include "account/BackendConfig.h"
#include "account/HttpFutures.h"
#include "account/ui/AccountIcons.h"
#include "core/AsyncSupport.h"
#include "core/ui/CircularProgressIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

AccountAvatar::AccountAvatar(std::shared_ptr<AvatarCache> cache, QString userId, std::optional<QString> avatarUrl,
                             QWidget *parent, int size)
    : QWidget(parent), m_cache(std::move(cache)), m_userId(std::move(userId)), m_avatarUrl(std::move(avatarUrl)),
      m_size(size)
{
    setObjectName(QStringLiteral("account-avatar"));
    setFixedSize(size, size);
    load();
}

void AccountAvatar::load()
{
    if (m_cache && !m_userId.isEmpty()) {
        // A cached file that does not decode is treated like a missing one, and the address gets
        // its turn.
        if (const auto file = m_cache->cachedAvatar(m_userId); file && m_picture.load(*file)) {
            m_shown = Shown::picture;
            return;
        }
    }
    // A missing address gives an empty QUrl without a scheme. Addresses with another scheme, such
    // as file:, end as the placeholder and send no request.
    const QUrl url(m_avatarUrl.value_or(QString()));
    if (!m_avatarUrl || m_avatarUrl->isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        m_shown = Shown::placeholder;
        return;
    }
    m_shown = Shown::loading;
    auto *ring = new CircularProgressIndicator(this);
    ring->setFixedSize(m_size / 2, m_size / 2);
    ring->move(m_size / 4, m_size / 4);
    m_client = createBackendHttpClient();
    HttpRequest request;
    request.url = url;
    // The reply may come after the widget is destroyed, and the ring, its child, goes with it, so
    // the callback holds guarded pointers instead of this.
    QPointer<AccountAvatar> self(this);
    QPointer<CircularProgressIndicator> progress(ring);
    whenFinished(sendHttp(*m_client, request), [self, progress](QFuture<HttpResponse> finished) {
        if (!self)
            return;
        delete progress.data();
        // result() rethrows an error stored in the future, so a failed request ends in the same
        // state as a bad status or an undecodable body.
        try {
            const HttpResponse response = finished.result();
            if (response.statusCode == 200 && self->m_picture.loadFromData(response.body))
                self->m_shown = Shown::picture;
            else
                self->m_shown = Shown::failed;
        } catch (...) {
            self->m_shown = Shown::failed;
        }
        self->update();
    });
}

void AccountAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_size, m_size));
    // The accent on a tint of itself over the page, as the theme's primary container: it stands
    // out in the light theme and in the dark one (the outline colours nearly vanish in both).
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor page = palette().color(QPalette::Window);
    constexpr qreal tint = 0.2;
    // Mixed per channel: an accent value of 0.5 on a page value of 1.0 gives 0.5 * 0.2 + 1.0 * 0.8
    // = 0.9.
    const QColor fill = QColor::fromRgbF(float(accent.redF() * tint + page.redF() * (1 - tint)),
                                         float(accent.greenF() * tint + page.greenF() * (1 - tint)),
                                         float(accent.blueF() * tint + page.blueF() * (1 - tint)));
    painter.fillPath(circle, fill);
    if (m_shown == Shown::picture) {
        painter.setClipPath(circle);
        painter.drawPixmap(rect(), m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        return;
    }
    if (m_shown == Shown::loading)
        return;
    const QColor color = m_shown == Shown::failed ? palette().color(QPalette::PlaceholderText) : accent;
    // At size 40 the icon is 24 wide, which leaves 8 on each side.
    const int icon = m_size * 3 / 5;
    painter.drawPixmap((m_size - icon) / 2, (m_size - icon) / 2,
                       accountIconPixmap(QStringLiteral("person"), color, icon));
}
