#pragma once
// One chip of the shell's resource bar: the resource's icon beside its value
// over a small sub line, on a faint box edged in the resource's colour. The
// energy chip also reacts to a release of the primary button inside it.
//
// A store chip also tells when the store will be full ("voll in 3:20"): on
// the sub line after the production where both fit the chip's width, else
// in the sub line's place while the chip is held down.
//
// A screen reader reads the chip as one piece that says what its figures
// count: "Erz 17.193, +1.159 pro Stunde, voll in 3:20".

#include "ui/label.h"
#include "ui/panel.h"

#include <optional>

class ResourceChip : public Ui::Panel {
    Q_OBJECT
public:
    // key: "ore", "silicon", "helium" or "energy".
    explicit ResourceChip(const QString& key, QWidget* parent = nullptr);

    QString key() const { return _key; }
    Ui::Label* value_label() const { return _value; }
    Ui::Label* sub_label() const { return _sub; }
    void set_value(const QString& text, const QColor& colour);
    // `full_in`: seconds until the store is full (Forecast::seconds_until_full),
    // none when no warning applies. `spoken`: the sub line as a reader says
    // it ("+1.159 pro Stunde" for "+1.159/h"); empty: as shown.
    void set_sub(const QString& text, std::optional<double> full_in = std::nullopt,
                 const QString& spoken = {});

    // Whether a release inside the chip (with no sheet open) counts.
    void set_pressable(bool on) { _pressable = on; }

signals:
    // A release of the primary button inside the chip while no sheet was
    // open; the chip has played its press effect.
    void activated();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void _write_sub();
    void _write_name();

    QString _key;
    Ui::Label* _value;
    Ui::Label* _sub;
    bool _pressable = false;
    QString _sub_text;
    QString _sub_spoken;
    std::optional<double> _full_in;
    bool _held = false;
    // Whether the sub line and the warning fit side by side, for that text and width.
    QString _measured;
    int _measured_room = -1;
    bool _measured_fits = false;
};
