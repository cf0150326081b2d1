#pragma once
// "正在查询…" with a running bar and "取消" while a report screen's BackgroundQuery runs; shown
// only when the query lasts long enough to be seen.
#include <QWidget>

namespace kw {
class BackgroundQuery;

class QueryBusyWidget : public QWidget {
    Q_OBJECT
public:
    QueryBusyWidget(BackgroundQuery* query, QWidget* parent = nullptr);
};

} // namespace kw
