#pragma once
// One position of the system the galaxy view shows: a pressable panel whose
// border tells whose planet lies there (own, a computer's, anyone else's),
// holding the position number, the picture (the turning planet, the turning
// anomaly, or an empty circle), what lies there, and any debris field. Its
// children ignore the pointer, so the whole row takes the press.

#include "screens/fleet/galaxy_record.h"
#include "ui/box.h"

#include <QAbstractButton>

class SlotRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double MIN_HEIGHT = 96.0;  // units
    static constexpr double PICTURE = 76.0;
    static constexpr double PLANET_SPIN = 0.1;

    explicit SlotRow(const GalaxySlot& slot, QWidget* parent = nullptr);

    const GalaxySlot& slot() const { return _slot; }
    // The owner's colour: GOOD for an own planet, BAD for a computer's,
    // BORDER otherwise.
    static QColor owner_colour(const GalaxySlot& slot);
    // The box painted for the current state (normal, hover, pressed).
    const Ui::Box& current_box() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* _picture() const;
    QLayout* _texts() const;
    QLayout* _debris() const;

    GalaxySlot _slot;
    Ui::Box _normal, _hover, _pressed;
};
