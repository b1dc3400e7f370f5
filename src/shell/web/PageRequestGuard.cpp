#include "shell/web/FileAccessGuard.h"

namespace kvq {

void FileAccessGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.requestUrl().isLocalFile() ||
        info.requestUrl().scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        info.block(true);
}

} // namespace kvq
