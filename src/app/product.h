#pragma once
// The product's name and version as shown in window titles and on the login screen.

namespace kw {
inline constexpr const char16_t* kProductName = u"酒楼餐饮管理系统";
#ifdef KW_VERSION
inline constexpr const char* kVersion = KW_VERSION;
#else
inline constexpr const char* kVersion = "1.0.0";
#endif
} // namespace kw
