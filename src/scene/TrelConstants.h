#pragma once

// Names shared by many source files: units, G-code placeholders, XML tags,
// web endpoint paths and settings keys. Each group is a namespace of literals.

namespace Trel {

inline constexpr char ApplicationName[] = "Trel Dental";
inline constexpr char OrganisationName[] = "Trel Dental";
inline constexpr char VersionString[] = "VERSION:2.5.1.9";
inline constexpr char DocumentsFolderName[] = "TREL Dental";

namespace Unit {
inline constexpr char Millimeter[] = "millimeter";
inline constexpr char Inch[] = "inch";
inline constexpr char Meter[] = "meter";
inline constexpr char Feet[] = "feet";
inline constexpr char Micron[] = "micron";
} // namespace Unit

namespace LocationTag {
inline constexpr char Setting[] = "SETTING_DIR";
inline constexpr char Create[] = "CREATE_DIR";
inline constexpr char Documents[] = "DOCUMENTS_DIR";
inline constexpr char Reports[] = "REPORTS_DIR";
inline constexpr char Log[] = "LOG_DIR";
inline constexpr char Application[] = "APPLICATION_DIR";
inline constexpr char Executable[] = "EXECUTABLE_DIR";
} // namespace LocationTag

namespace SettingsKey {
inline constexpr char DeviceGroup[] = "Device";
inline constexpr char DeviceModel[] = "Model";
inline constexpr char DefaultPrinterType[] = "KOVA";
inline constexpr char Language[] = "LANGUAGE/language";
inline constexpr char MainWindowGroup[] = "MainWindow";
inline constexpr char DesktopGroup[] = "DESKTOP";
inline constexpr char PrinterSettingGroup[] = "PrinterSetting";
inline constexpr char PrinterType[] = "PrinterType";
inline constexpr char ProfileName[] = "ProfileName";
inline constexpr char PrinterSN[] = "PrinterSN";
inline constexpr char ModelType[] = "ModelType";
inline constexpr char Manufacturer[] = "Manufacturer";
inline constexpr char SupportsGroup[] = "Supports";
inline constexpr char UserInfoGroup[] = "USERINFO";
inline constexpr char UserLayoutGroup[] = "USERLAYOUT";
inline constexpr char MessageBoxGroup[] = "MESSAGEBOX";
inline constexpr char Version[] = "Version";
inline constexpr char FileSavePath[] = "FILESAVEPATH/filePath";
inline constexpr char WorkingDir[] = "WorkingDir";
} // namespace SettingsKey

namespace GCode {
inline constexpr char LayerNr[] = "$LayerNr";
} // namespace GCode

namespace WebPath {
inline constexpr char Login[] = "/customer/login";
inline constexpr char Upgrade[] = "/v1/upper-software/upgrade";
} // namespace WebPath

} // namespace Trel

// XML tag groups; later modules add their tags here.
namespace PrinterTag {
} // namespace PrinterTag

namespace ProfileTag {
} // namespace ProfileTag

namespace MachineTag {
} // namespace MachineTag

namespace PrintJobTag {
} // namespace PrintJobTag

namespace SceneTag {
} // namespace SceneTag
