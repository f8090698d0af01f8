#pragma once

// Pictures of chat rows in both built-in themes, for a person to look at: short and long texts in and out, links,
// a selected word with a hovered link, call records of every status and date rows. The program's entries run at
// 100 % and 200 % by their QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/ui/im/messages/chat_rows_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/im/messages/message_helper.h"

#include <QFontMetricsF>

namespace im_messages_test {

class RowPictures : public ChatRows
{
protected:
    void keepAll(QString const& scale)
    {
        using Status = core::im::MessageCallInfo::Status;
        double const ratio = double(ui::common::types::DPIX(72)) / 72.0;
        QList<MessagePtr> const texts{
            dateRow(at(2, 0, 0)),
            textMessage(QStringLiteral("Hi!"), false, at(2, 9, 41)),
            textMessage(QStringLiteral("Morning. Are we still on for the stream at noon?"), true, at(2, 9, 42)),
            textMessage(QStringLiteral("Yes. I put the slides up at www.example.com and the run sheet at "
                                       "https://example.org/run?day=2, have a look before we start. The intro "
                                       "will be about two minutes, then the guest, then questions from chat."),
                        false, at(2, 9, 44)),
            textMessage(QStringLiteral("Great\n\nSee you then"), true, at(2, 9, 45)),
        };
        QList<MessagePtr> const calls{
            dateRow(at(3, 0, 0)),
            callMessage(65, Status::Ended, true, at(3, 14, 5)),
            callMessage(3725, Status::Ended, false, at(3, 15, 0)),
            callMessage(0, Status::Rejected, true, at(3, 16, 10)),
            callMessage(0, Status::NoReply, false, at(3, 17, 20)),
            callMessage(90061, Status::Unknown, true, at(3, 18, 30)),
        };
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            view->resize(QSize(560, 420) * ratio);
            show(texts);
            keep(QStringLiteral("texts"), theme.name, scale);

            // A word chosen by a double click, and the pointer over the first link.
            QRect const row = rowRect(3);
            QMargins const block = ui::im::textBlockMargins();
            QFontMetricsF const metrics(ui::im::textMessageFont());
            QString const text = texts.at(3)->text();
            int const y = row.top() + block.top() + int(metrics.height() / 2);
            auto x = [&](int k) {
                return row.left() + 8 + block.left() + int(metrics.horizontalAdvance(text.left(k)));
            };
            QPoint const word(x(text.indexOf(QStringLiteral("slides")) + 2), y);
            selectWordAt(word);
            moveFree(QPoint(x(text.indexOf(QStringLiteral("www.")) + 4), y));
            keep(QStringLiteral("selection"), theme.name, scale);
            delegate->resetItemsSelection();

            show(calls);
            keep(QStringLiteral("calls"), theme.name, scale);
            view->hide();
        }
    }

    void keep(QString const& what, char const* theme, QString const& scale)
    {
        repaint();
        test_support::keepWidgetPicture(*view,
                                        QStringLiteral("chat_rows_%1_%2_%3").arg(what, QLatin1String(theme), scale));
    }
};

} // namespace im_messages_test
