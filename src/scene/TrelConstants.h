/*
 * Holds fixed text and no logic. Each constant is an inline constexpr char array, so all source
 * files that include this header share one definition and need no matching .cpp. The application's
 * own groups are nested in Trel, while the XML tag groups stand at global scope. Some texts recur
 * in several groups or differ just in capitals or underscores, so take the constant from the group
 * of the document being read or written. Changing a text changes what is matched in data already
 * stored under it.
 */
#pragma once

// Names shared by many source files: units, G-code placeholders, XML tags,
// web endpoint paths and settings keys. Each group is a namespace of literals.

namespace Trel {

inline constexpr char ApplicationName[] = "Trel Dental";
inline constexpr char OrganisationName[] = "Trel Dental";
inline constexpr char VersionString[] = "VERSION:2.5.1.9";
// Names the folder under the user's documents location that holds Models and Reports. Its capitals
// differ from ApplicationName, which would be another folder on a case-sensitive file system, so
// the two are not interchangeable.
inline constexpr char DocumentsFolderName[] = "TREL Dental";

namespace Unit {
inline constexpr char Millimeter[] = "millimeter";
inline constexpr char Inch[] = "inch";
inline constexpr char Meter[] = "meter";
inline constexpr char Feet[] = "feet";
inline constexpr char Micron[] = "micron";
} // namespace Unit

namespace LocationTag {
// These tags are compared as exact text in CROSS_OS_GetDirectoryFromLocationTag; one it does not
// know yields the current directory instead of an error. This one gives the Settings folder in the
// application data location.
inline constexpr char Setting[] = "SETTING_DIR";
// Gives the Temp folder in the application data location.
inline constexpr char Create[] = "CREATE_DIR";
// Gives the Models sub-folder, not the documents folder itself.
inline constexpr char Documents[] = "DOCUMENTS_DIR";
inline constexpr char Reports[] = "REPORTS_DIR";
inline constexpr char Log[] = "LOG_DIR";
// Gives the Resources folder beside the executable's folder, or the level above the executable
// when there is none.
inline constexpr char Application[] = "APPLICATION_DIR";
// Gives the folder of the running executable, without the step up that Application takes.
inline constexpr char Executable[] = "EXECUTABLE_DIR";
} // namespace LocationTag

namespace SettingsKey {
inline constexpr char DeviceGroup[] = "Device";
inline constexpr char DeviceModel[] = "Model";
inline constexpr char DefaultPrinterType[] = "KOVA";
// QSettings takes the slash as a group separator, so this one string names the key language in the
// group LANGUAGE. Used inside beginGroup("LANGUAGE") it would get the group twice.
inline constexpr char Language[] = "LANGUAGE/language";
inline constexpr char MainWindowGroup[] = "MainWindow";
inline constexpr char DesktopGroup[] = "DESKTOP";
// Begins with an underscore because it is only the tail of a key; a caller has to put its own text
// in front.
inline constexpr char ShowHelloSuffix[] = "_showHello";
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
// trelDialogStartFolder reads the folder under this key but spells the text out itself, so a
// change here has to be made there too.
inline constexpr char WorkingDir[] = "WorkingDir";
// Scheme and host of the maker's storage that serves the printer file; a value of
// the deployment, with no default: while it is empty no download starts.
inline constexpr char PrinterStorageAddress[] = "Deployment/PrinterStorageAddress";
// The maker's web pages (help, release notes, the account pages); scheme and host.
inline constexpr char WebHostAddress[] = "Deployment/WebHostAddress";
// The account service (sign-in), the account-creation service and the phrase that
// service agreed for its request token: values of the deployment, none built in.
// Without a service address no account request is sent.
inline constexpr char AccountServiceAddress[] = "Deployment/AccountServiceAddress";
inline constexpr char AccountCreationAddress[] = "Deployment/AccountCreationAddress";
inline constexpr char AccountCreationPhrase[] = "Deployment/AccountCreationPhrase";
} // namespace SettingsKey

namespace GCode {
// Same text as LCD_LAYER_NUMBER below, so replacing either name in a template fills the same
// placeholder.
inline constexpr char LayerNr[] = "$LayerNr";
// Placeholders of the G-code line templates of a slice package.
inline constexpr char LCD_LAYER_NUMBER[] = "$LayerNr";
// No placeholder in this group is the beginning of a different one, so plain text replacement
// gives the same line in whatever order they are filled. A new name such as "$LiftSpeedSlow" would
// break that, since replacing "$LiftSpeed" would also hit its first part.
inline constexpr char LCD_THICKNESS[] = "$Thickness";
inline constexpr char LCD_EXPOSURE[] = "$ExposureTime";
inline constexpr char LCD_COOLDOWN[] = "$CooldownTime";
inline constexpr char LCD_SPEED[] = "$LiftSpeed";
inline constexpr char LCD_HEIGHT[] = "$LiftHeight";
inline constexpr char LCD_POWER[] = "$LedPower";
inline constexpr char LCD_Z[] = "$SliceZ";
} // namespace GCode

// Node names the text labels give their models; the instance manager finds them by these.
namespace NodeName {
// The lookup is by text, so a label's node has to keep this name for as long as it should be
// found.
inline constexpr char Letter[] = "letter";
inline constexpr char FontModel[] = "3dfont_modle";
} // namespace NodeName

namespace WebPath {
// Each path starts with a slash and holds no host. A host setting joined directly in front should
// therefore not end in a slash, or the address gets two.
inline constexpr char Login[] = "/customer/login";
inline constexpr char UserSignUp[] = "/customer/account/create/";
inline constexpr char UserForgotPassword[] = "/customer/account/forgotpassword/";
inline constexpr char UserEdit[] = "/customer/account/edit/";
inline constexpr char CreateUser[] = "/customer/create";
inline constexpr char Upgrade[] = "/v1/upper-software/upgrade";
inline constexpr char PrinterConfigFile[] = "/PrinterConfigREVID_new_v2.xml";
} // namespace WebPath

} // namespace Trel

// XML tag groups; later modules add their tags here.
namespace PrinterTag {
// XML names are case-sensitive and have to match in full; this one differs from DEVICE by its last
// letter alone.
inline constexpr char DEVICES[] = "Devices";
inline constexpr char DEVICES_SIGN[] = "sign";
inline constexpr char DEVICES_SYNC_VERSION[] = "sync_version";
inline constexpr char DEVICES_VERSION[] = "version";
// SettingsKey::DeviceGroup has the same text but names a group in the settings, so the two can
// change independently.
inline constexpr char DEVICE[] = "Device";
inline constexpr char DEVICE_TYPE[] = "type";
inline constexpr char DEVICE_WIDTH[] = "width";
inline constexpr char DEVICE_HEIGHT[] = "height";
inline constexpr char DEVICE_Z[] = "z";
inline constexpr char DEVICE_PIXEL_SIZE[] = "pixel_size";
inline constexpr char DEVICE_ROTATION[] = "rotation";
inline constexpr char PRINTER[] = "Printer";
inline constexpr char PRINTER_IP[] = "ip";
inline constexpr char PRINTER_SN[] = "sn";
inline constexpr char PRINTER_ALIAS[] = "alias";
inline constexpr char COMPANY[] = "Company";
inline constexpr char COMPANY_NAME[] = "name";
inline constexpr char COMPANY_IS_DEL[] = "is_del";
// Same text as MODEL_TYPE and ProfileTag::PROFILE_MODELTYPE. They are separate constants, so a
// change to one does not reach the others.
inline constexpr char COMPANY_MODELTYPE[] = "ModelType";
inline constexpr char MODEL_TYPE[] = "ModelType";
inline constexpr char MODEL_TYPE_NAME[] = "name";
inline constexpr char MODEL_TYPE_TITLE[] = "title";
inline constexpr char MODEL_TYPE_PATH[] = "path";
inline constexpr char MODEL_TYPE_WORKFLOW_TYPE[] = "workFlowType";
inline constexpr char PRINT_MODEL_TYPE[] = "PrintModelType";
inline constexpr char MANUFACTURER[] = "Manufacturer";
// Capital N, unlike the "name" of COMPANY_NAME and MODEL_TYPE_NAME; swapping them would make a
// lookup find nothing.
inline constexpr char TYPE_NAME[] = "Name";
// The space rules this out as an XML element or attribute name; it can serve only as a value or as
// text.
inline constexpr char PROFILE_VIRTUAL_PRINTERS[] = "Virtual Printer";
} // namespace PrinterTag

namespace ProfileTag {
inline constexpr char PROFILES[] = "Profiles";
inline constexpr char PROFILE[] = "Profile";
inline constexpr char PROFILE_NAME[] = "name";
inline constexpr char PROFILE_LOGOPATH[] = "logoPath";
inline constexpr char PROFILE_MODELTYPE[] = "ModelType";
inline constexpr char PROFILE_APPLICATION[] = "Application";
inline constexpr char PROFILE_MATERIAL[] = "Material";
inline constexpr char PROFILE_VISIABLE[] = "visiable";
// Begins with the whole text of PROFILE_VISIABLE, so a search by prefix would confuse the two;
// compare complete names.
inline constexpr char PROFILE_VISIABLE_NEW[] = "visiable_new";
inline constexpr char PROFILE_VERSION[] = "version";
inline constexpr char PROFILE_SLICE[] = "Slice";
inline constexpr char PROFILE_SLICE_THICKNESS[] = "thickness";
// Here "bottom" comes first, unlike the names below that end in "_bottom".
inline constexpr char PROFILE_SLICE_BOTTOMLAYERS[] = "bottom_layers";
inline constexpr char PROFILE_SLICE_TRANSITION_LAYERS[] = "transition_layers";
inline constexpr char PROFILE_SLICE_EXPOSURE[] = "exposure";
// Exposure, cooldown, speed, height, shrink_in and shrink_out each have a second name made by
// adding "_bottom". The other slice names have no such partner, so the ending cannot be added to
// them blindly.
inline constexpr char PROFILE_SLICE_EXPOSURE_BOTTOM[] = "exposure_bottom";
inline constexpr char PROFILE_SLICE_COOLDOWN[] = "cooldown";
inline constexpr char PROFILE_SLICE_COOLDOWN_BOTTOM[] = "cooldown_bottom";
inline constexpr char PROFILE_SLICE_COOLDOWN_POINT[] = "cooldown_point";
inline constexpr char PROFILE_SLICE_SPEED[] = "speed";
inline constexpr char PROFILE_SLICE_SPEED_BOTTOM[] = "speed_bottom";
inline constexpr char PROFILE_SLICE_HEIGHT[] = "height";
inline constexpr char PROFILE_SLICE_HEIGHT_BOTTOM[] = "height_bottom";
inline constexpr char PROFILE_SLICE_ANTI_ALIASING_LEVEL[] = "anti_aliasing_level";
inline constexpr char PROFILE_SLICE_ANTI_ALIASING_GREY_LEVEL[] = "anti_aliasing_grey_level";
inline constexpr char PROFILE_SLICE_BLUR[] = "blur";
inline constexpr char PROFILE_SLICE_CHECK_BLUR[] = "check_blur";
inline constexpr char PROFILE_SLICE_SHRINK_IN[] = "shrink_in";
inline constexpr char PROFILE_SLICE_SHRINK_OUT[] = "shrink_out";
inline constexpr char PROFILE_SLICE_SHRINK_IN_BOTTOM[] = "shrink_in_bottom";
inline constexpr char PROFILE_SLICE_SHRINK_OUT_BOTTOM[] = "shrink_out_bottom";
inline constexpr char PROFILE_SLICE_OFFSET_X[] = "offset_x";
inline constexpr char PROFILE_SLICE_OFFSET_Y[] = "offset_y";
inline constexpr char PROFILE_SLICE_OFFSET_Z[] = "offset_z";
// The text has an underscore that the constant's name lacks, so search files for led_power.
inline constexpr char PROFILE_SLICE_LEDPOWER[] = "led_power";
inline constexpr char PROFILE_RESIN[] = "Resin";
inline constexpr char PROFILE_RESIN_DENSITY[] = "density";
inline constexpr char PROFILE_RESIN_PRICE[] = "price";
inline constexpr char PROFILE_RESIN_CURRENCY[] = "currency";
inline constexpr char PROFILE_SUPPORTS[] = "Supports";
inline constexpr char PROFILE_SUPPORTS_LIFT_HEIGHT[] = "lift_height";
inline constexpr char PROFILE_SUPPORTS_SPACING[] = "spacing";
inline constexpr char PROFILE_SUPPORTS_DIAMETER[] = "diameter";
inline constexpr char PROFILE_SUPPORTS_HEAD_LENGTH[] = "head_length";
inline constexpr char PROFILE_SUPPORTS_TOUCHPOINT_SIZE[] = "touchpoint_size";
inline constexpr char PROFILE_SUPPORTS_PATTERN[] = "pattern";
inline constexpr char PROFILE_SUPPORTS_SHAPE[] = "shape";
inline constexpr char PROFILE_SUPPORTS_HEAD_TYPE[] = "head_type";
inline constexpr char PROFILE_SUPPORTS_BASE_TYPE[] = "base_type";
// Written in capitals and without an underscore, unlike base_type above it.
// SceneTag::BASETHICKNESS is "baseThickness", which differs in its first letter and so is a
// different XML name.
inline constexpr char PROFILE_SUPPORTS_BASE_THICKNESS[] = "BaseThickness";
inline constexpr char PROFILE_SUPPORTS_CONNECTIOR[] = "Connectior";
inline constexpr char PROFILE_SUPPORTS_INTERNAL[] = "Internal";
// This text and the next are contents for the pattern and shape entries, not names of entries.
inline constexpr char PROFILE_SUPPORTS_PATTERN_DEFAULT[] = "Single";
inline constexpr char PROFILE_SUPPORTS_SHAPE_DEFAULT[] = "Octagon";
} // namespace ProfileTag

namespace MachineTag {} // namespace MachineTag

namespace PrintJobTag {
inline constexpr char JOB[] = "Job";
inline constexpr char NAME[] = "name";
inline constexpr char IMAGE[] = "previewImage";
inline constexpr char LAYERS[] = "layers";
inline constexpr char TIME[] = "time";
inline constexpr char VOLUMN[] = "volumn";
inline constexpr char PRICE[] = "price";
inline constexpr char WEIGHT[] = "weight";
} // namespace PrintJobTag

namespace SceneTag {
// The one entry of a project archive.
inline constexpr char ZIP_IN_FILE[] = "scene.info";
// PrinterTag and ProfileTag use the same text "version" for their own documents; it says nothing
// about which document is being read.
inline constexpr char APP_VERSION[] = "version";
inline constexpr char PROJECT[] = "project";
inline constexpr char META_DATA[] = "metadata";
inline constexpr char RESOURCE[] = "resource";
inline constexpr char MODELS[] = "models";
inline constexpr char MODEL[] = "model";
// The stored text is just "name", as in PrintJobTag::NAME, so only its place in the document tells
// what is being named.
inline constexpr char FILE_NAME[] = "name";
inline constexpr char MESHES[] = "meshes";
inline constexpr char MESH[] = "mesh";
inline constexpr char VERTEXES[] = "vertexes";
inline constexpr char VERTEX[] = "vertex";
// The foundation data has its own X, Y and Z constants further down with the same texts; changing
// these leaves those as they are.
inline constexpr char X[] = "x";
inline constexpr char Y[] = "y";
inline constexpr char Z[] = "z";
// Stored as "scalar", not as "w" to go with x, y and z.
inline constexpr char W[] = "scalar";
inline constexpr char TRIANGLES[] = "triangles";
inline constexpr char TRIANGLE[] = "triangle";
inline constexpr char V1[] = "v1";
inline constexpr char V2[] = "v2";
inline constexpr char V3[] = "v3";
inline constexpr char OBJECTS[] = "objects";
inline constexpr char OBJECT[] = "object";
inline constexpr char UNIT[] = "unit";
inline constexpr char MIRROR[] = "mirror";
inline constexpr char TRANSFORM[] = "transform";
inline constexpr char TRANSLATION[] = "translation";
inline constexpr char ROTATION[] = "rotation";
inline constexpr char QUATERNION[] = "quaternion";
inline constexpr char SCALE[] = "scale";
inline constexpr char SUPPORTS[] = "supports";
inline constexpr char SUPPORT[] = "support";
inline constexpr char TOP_POINT[] = "topPoint";
inline constexpr char BOTTOM_POINT[] = "bottomPoint";
inline constexpr char TOP_NORMAL[] = "topNormal";
inline constexpr char BOTTOM_NORMAL[] = "bottomNormal";
inline constexpr char ANGLE_FACTOR[] = "angleFactor";
inline constexpr char LENGTH[] = "length";
inline constexpr char PENETRATION[] = "penetration";
inline constexpr char RADIUS[] = "radius";
inline constexpr char GROUNDED[] = "grounded";
inline constexpr char ATTACH_SHAPE[] = "attachShape";
// This is also how topPoint and topNormal begin, and BOTTOM stands in the same relation to
// bottomPoint and bottomNormal, so these names need a full comparison.
inline constexpr char TOP[] = "top";
inline constexpr char MID[] = "mid";
inline constexpr char BOTTOM[] = "bottom";
inline constexpr char INDEX[] = "index";
// The stored text is the short "next", without the word index.
inline constexpr char NEXT_INDEX[] = "next";
inline constexpr char TYPE[] = "type";
inline constexpr char CONNECTS[] = "connections";
// Extends INDEX with a digit; both ends of the pair have their own name, and neither matches
// "index" in a full comparison.
inline constexpr char CONNECT_INDEX_1[] = "index1";
inline constexpr char CONNECT_INDEX_2[] = "index2";
// The scene spells this headType, while a profile uses head_type, so a name taken from one format
// is not found in the other.
inline constexpr char HEADTYPE[] = "headType";
inline constexpr char TITLEANGLE[] = "titleAngle";
inline constexpr char FONTS[] = "fonts";
inline constexpr char FONT[] = "font";
// The text is "fontMeshes", which differs from the constant's own spelling; files have to be
// searched for the text.
inline constexpr char FONT_MESHS[] = "fontMeshes";
inline constexpr char FONT_MESH[] = "fontMesh";
// The font meshes have their own vertex and triangle list names, so a search for VERTEXES or
// TRIANGLES does not find them.
inline constexpr char FONT_VERTEXES[] = "fontVertexes";
inline constexpr char FONT_TRIANGLES[] = "fontTriangles";
inline constexpr char FOUNDATION[] = "foundation";
inline constexpr char FOUNDATION_DATA[] = "data";
inline constexpr char FOUNDATION_INFO[] = "info";
inline constexpr char BASETYPE[] = "baseType";
inline constexpr char BASETHICKNESS[] = "baseThickness";
inline constexpr char BASEDIAMETER[] = "baseDiameter";
inline constexpr char FOUNDATION_DATA_X[] = "x";
inline constexpr char FOUNDATION_DATA_Y[] = "y";
inline constexpr char FOUNDATION_DATA_Z[] = "z";
} // namespace SceneTag
