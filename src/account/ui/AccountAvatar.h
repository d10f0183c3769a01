#pragma once
// The signed-in user's round picture, 40 wide: the cached avatar file when
// there is one, else the picture at the avatar address (a small progress ring
// while it loads, a grey person when it fails), else a neutral circle with a person.
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>

class AvatarCache;
class HttpClient;

class AccountAvatar : public QWidget
{
public:
    enum class Shown { placeholder, loading, picture, failed };

    AccountAvatar(std::shared_ptr<AvatarCache> cache, QString userId, std::optional<QString> avatarUrl,
                  QWidget *parent = nullptr, int size = 40);

    Shown shown() const { return m_shown; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();

    std::shared_ptr<AvatarCache> m_cache;
    QString m_userId;
    std::optional<QString> m_avatarUrl;
    int m_size;
    Shown m_shown = Shown::placeholder;
    QPixmap m_picture;
    std::shared_ptr<HttpClient> m_client;
};
