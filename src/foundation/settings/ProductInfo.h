#pragma once

/** Names under which the program keeps its files, and the version text that
    the log and the settings file record.
*/
namespace product
{
inline constexpr const char* name = "Tavrelion";
inline constexpr const char* maker = "Sorvix";
inline constexpr const char* versionText = "0.10.5";
/** The maker's web site and support address, as the settings menu and the about box give them. */
inline constexpr const char* webSite = "https://www.sorvix.com";
inline constexpr const char* supportAddress = "support@sorvix.com";
} // namespace product
