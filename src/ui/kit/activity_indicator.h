#pragma once
// A ring of dots chasing round while something runs in the background (connecting,
// disconnecting). Three sizes; the dialogs choose by their width.

#include <QWidget>

class QTimer;

class TActivityIndicator : public QWidget {
    Q_OBJECT

public:
    enum TIndicatorSize { isMedium, isLarge, isExtraLarge };

    explicit TActivityIndicator(QWidget* parent = nullptr);

    bool Active() const;
    void Start();
    void Stop();
    TIndicatorSize IndicatorSize() const { return fSize; }
    void SetIndicatorSize(TIndicatorSize value);
    // Extra large above 64 pixels of width, large above 48, else medium.
    static TIndicatorSize SizeForWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* fTimer;
    TIndicatorSize fSize = isMedium;
    int fStep = 0;
};
