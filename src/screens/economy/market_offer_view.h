#pragma once
// What an offer card of the market shows above its button, painted as one
// widget: the top line (who offers it and from where, or "Dein Angebot",
// and the time left at the right) and the trade (the amount given, an
// arrow, the amount wanted, each under its caption with the resource's
// icon). Built from labels and layouts, a market of 65 offers took about
// six frames to lay out its thousand widgets on a new layout; so, under two.

#include "base/json.h"

#include <QString>
#include <QWidget>

class MarketOfferView : public QWidget {
    Q_OBJECT
public:
    struct Side {
        QString caption;
        QString resource; // names the icon and its tint
        QString amount;   // as shown
    };
    // What the view shows; equal views (the time left aside) make equal views.
    struct View {
        QString seller;   // cut with "…" to its room
        QString place;    // " [1:2:3]" after the seller, kept whole; empty for none
        QString left;     // "noch …", at the right
        Side give;
        Side want;

        Json data() const;
    };

    explicit MarketOfferView(const View& view, QWidget* parent = nullptr);

    const View& view() const { return _view; }
    // Rewrites the time left, repainting only when it changed.
    void set_left(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    View _view;
};
