#pragma once
// One chip of the shell's resource bar: the resource's icon beside its value
// over a small sub line, on a faint box edged in the resource's colour. The
// energy chip also reacts to a release of the primary button inside it.

#include "ui/label.h"
#include "ui/panel.h"

class ResourceChip : public Ui::Panel {
    Q_OBJECT
public:
    // key: "ore", "silicon", "helium" or "energy".
    explicit ResourceChip(const QString& key, QWidget* parent = nullptr);

    QString key() const { return _key; }
    Ui::Label* value_label() const { return _value; }
    Ui::Label* sub_label() const { return _sub; }
    void set_value(const QString& text, const QColor& colour);
    void set_sub(const QString& text);

    // Whether a release inside the chip (with no sheet open) counts.
    void set_pressable(bool on) { _pressable = on; }

signals:
    // A release of the primary button inside the chip while no sheet was
    // open; the chip has played its press effect.
    void activated();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString _key;
    Ui::Label* _value;
    Ui::Label* _sub;
    bool _pressable = false;
};
