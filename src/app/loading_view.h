#pragma once
// What the root shows while it waits for the server: a turning planet, a
// line of text and, after a failure, "Erneut versuchen".

#include "ui/top_view.h"

#include <functional>

class QLabel;

class LoadingView : public TopView {
    Q_OBJECT
public:
    explicit LoadingView(const QString& text, std::function<void()> retry = {},
                         QWidget* parent = nullptr);

    QString text() const;
    bool has_retry() const { return bool(_retry); }
    void relayout() override;

private:
    void _build();

    QString _text;
    std::function<void()> _retry;
    QLabel* _label = nullptr;
};
