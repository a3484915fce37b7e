#pragma once

#include "core/widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QString>

class NetworkImageView;
class QToolButton;

// A dashed, rounded drop zone with an icon and a text under it; a tap (or Enter / Space) picks files.
// The outline is `idleColor`, or the hover teal while the pointer is over it.
class MediaDropZone : public QAbstractButton {
    Q_OBJECT
public:
    MediaDropZone(const QString &iconName, int iconSize, const QColor &iconColor, const QString &text,
                  int textPointSize, int textGap, int height, const QColor &idleColor,
                  QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QColor outlineColor() const;

    static const QColor kHoverColor;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    int m_iconSize;
    QColor m_iconColor;
    QString m_text;
    int m_textPointSize;
    int m_textGap;
    QColor m_idleColor;
    bool m_hovered = false;
};

// One row of the photo list or the video row: a leading picture, a title (and an optional subtitle) and
// a red icon button at the end. A tap on the row (not on its button) emits clicked().
class MediaRow : public QAbstractButton {
    Q_OBJECT
public:
    MediaRow(QWidget *leading, const QString &title, const QString &subtitle, const QString &endIcon,
             const QString &endName, QWidget *parent = nullptr);

    QToolButton *endButton() const { return m_end; }
    ElidedLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_title;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_end;
};

// The 50 × 50 thumbnail of a photo row: the picture cut to fill, corners 4; a red error icon in its
// place when it cannot be had.
class MediaThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit MediaThumbnail(QWidget *parent = nullptr);
    void setUrl(const QUrl &url);
    void setLocalFile(const QString &path);
    void showError();
    bool hasError() const;
    NetworkImageView *view() const { return m_view; }

private:
    NetworkImageView *m_view;
    QLabel *m_error;
};

// The movie icon with a small play icon over its centre.
class VideoBadge : public QWidget {
    Q_OBJECT
public:
    explicit VideoBadge(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
