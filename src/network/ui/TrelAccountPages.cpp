#include "network/ui/TrelAccountPages.h"

#include "network/TrelAccountService.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace TrelAccountPages {

bool open(const char *path)
{
    const QUrl url = TrelAccount::webPageUrl(QLatin1String(path));
    return url.isValid() && QDesktopServices::openUrl(url);
}

void makeTitleStrip(QWidget *strip, const char *closeButtonName, QLabel *&title,
                    QPushButton *&closeButton)
{
    title = new QLabel(strip);
    title->setObjectName(QStringLiteral("title_label"));
    QFont titleFont = title->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    closeButton = new QPushButton(strip);
    closeButton->setObjectName(QLatin1String(closeButtonName));
    closeButton->setFixedSize(16, 16);
    closeButton->setFlat(true);
    closeButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/msb_close.png);}"
                       "QPushButton:hover{border-image:url(:/image/msb_close_hover.png);}"));
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(8, 0, 12, 0);
    layout->addWidget(title, 1);
    layout->addWidget(closeButton);
}

} // namespace TrelAccountPages
