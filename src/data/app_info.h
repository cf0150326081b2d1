#pragma once
// The application's name and version as shown in window titles, on the login screen and on
// receipts.

namespace kw {
inline constexpr const char16_t* kAppName = u"酒楼餐饮管理系统";
#ifdef KW_VERSION
inline constexpr const char* kAppVersion = KW_VERSION;
#else
inline constexpr const char* kAppVersion = "1.0.0";
#endif
} // namespace kw
