#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace ui::controls::ballooned::microphones {

// The sound devices that can be added to the mix, one row each on a white rounded card; a click on a row reports
// the name it stands for. The system sound's name shows as its translation. The rows are made once.
//
// UI thread only.
class SelectionList : public QWidget
{
    Q_OBJECT

public:
    explicit SelectionList(QStringList const& names);
    ~SelectionList() override;

    // The rows in their order, for a caller that needs their places (a test clicks them).
    QList<QWidget*> rows() const;

signals:
    // The name from the list, never the translated text.
    void microphoneSelected(QString const& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::ballooned::microphones
