#pragma once

#include <QWidget>

class QShowEvent;

namespace ui::connect_tab {

// The connect page of the maker's web site ("/streaming_services/5/" under the web site setting, which is taken
// only as https, or as http to this machine) in a web view, with the bridge "vezmoraapp" for the page's script.
// The page starts loading when the browser is made; a waiting animation stands in for it meanwhile. A page that
// fails to load (no address, a network error, an error status, a redirect elsewhere, no data for 15 s) shows the
// error picture, and the next show of the browser loads it again. UI thread.
class WebkitBrowser : public QWidget
{
public:
    explicit WebkitBrowser(QWidget* parent);
    ~WebkitBrowser() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::connect_tab
