#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

namespace core::video::effects::vzv2 {

// An effect made of other effects of any package format, listed by hash in a vzv2 "group" package with a default
// setting each. Members the catalogue no longer knows, or that fail to build (logged), are left out; drawing, show,
// hide, the pointer and focus go to the members, the later ones over the earlier ones.
//
// Threads: members are built on the constructing thread (the stack's factory), with the catalogue; draw comes from
// the video thread, the rest from the thread that edits the stack. No lock of its own.
class GroupEffect : public AbstractEffect
{
public:
    // Throws std::runtime_error when the package's member lists cannot be read.
    GroupEffect(EffectHash const& hash, QString const& path, QByteArray const& settings);
    ~GroupEffect() override;

    QVector<QSharedPointer<AbstractEffect>> effects() const;

    void setFocus() override;
    void clearFocus() override;
    void show() override;
    void hide() override;
    VisualState visualState() const override;
    void draw(QImage* image, VideoBoxEffectContext* context) override;
    // Each member's settings under its position in the group file.
    QByteArray saveSettings() const override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) override;
    void mouseMoveEvent(QPointF const& point) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    misc::CursorShape cursorShape() const override;
    void updateEffectArea(QSize const& frameSize) override;
    bool contains(QPointF const& point) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv2
