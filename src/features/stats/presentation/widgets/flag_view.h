#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// The flag panel's picture: fitted whole into the widget and centred. A new key swaps the picture with
// a 600 ms scale animation (the new one grows in with a slight overshoot, the old one shrinks out); the
// same key changes nothing. Optionally the all-regions picture is drawn faintly behind it. A picture
// that cannot be had shows a broken-picture icon.
class FlagView : public QWidget {
    Q_OBJECT
public:
    explicit FlagView(QWidget *parent = nullptr);

    // `assetPath` such as "assets/images/flag_uzb/buxoro.png".
    void showPicture(const QString &key, const QString &assetPath, bool faintBackdrop);
    QString key() const { return m_key; }
    QString assetPath() const { return m_asset; }
    bool hasBackdrop() const { return m_backdrop; }
    bool isAnimating() const;
    bool isBroken() const { return m_current.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPicture(QPainter &p, const QPixmap &picture, qreal scale, qreal opacity) const;

    QString m_key;
    QString m_asset;
    bool m_backdrop = false;
    QPixmap m_current;
    QPixmap m_previous;
    QPixmap m_backdropPicture;
    qreal m_progress = 1.0;
    QVariantAnimation *m_swap;
};
