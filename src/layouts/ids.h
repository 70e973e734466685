#pragma once
// Fixed numbers of the layouts subsystem: pictures of the icon list that the
// report drawing uses, and the pictures it keeps under fixed numbers.

namespace layouts {

// Pictures of the icon list loaded at start-up.
inline constexpr int kSmileImageFirst = 82;    // "smile1.ico" to "smile5.ico": 82 to 86
inline constexpr int kTickImageFirst = 87;     // "tick1.ico" to "tick4.ico": 87 to 90
inline constexpr int kCrossImageFirst = 91;    // "cross1.ico" to "cross4.ico": 91 to 94
inline constexpr int kBulletImageFirst = 174;  // "bullet0.ico" to "bullet15.ico": 174 to 189
inline constexpr int kPortraitBackgroundImage = 107;  // "portrait.png", behind portrait boxes
inline constexpr int kClassLogoImage = 108;           // "classlogo.jpg", a missing form photo
inline constexpr int kDemoImage = 123;                // "demo.ico", a picture the school does not have
inline constexpr int kSecondBrandLogoImage = kDemoImage;  // fallback logo of the second brand
inline constexpr int kMaleImage = 209;                // "male.ico": missing portraits by gender
inline constexpr int kFemaleImage = 210;              // "female.ico"
inline constexpr int kMaleFemaleImage = 211;          // "malefemale.ico"
inline constexpr int kMainBrandLogoImage = 144;       // "importvt.ico", fallback logo of the main brand

// The report editor's tool icons, made at start-up from the icon list: the
// "ai" and "copy" icons at 25 x 25, "art_up" and "art_down" at 12 x 12.
inline constexpr int kToolAiImage = 275;
inline constexpr int kToolCopyImage = 276;
inline constexpr int kToolArtUpImage = 277;
inline constexpr int kToolArtDownImage = 278;

// The portrait read from the school's portraits folder (one at a time).
inline constexpr int kPortraitFileImage = 279;

}  // namespace layouts

namespace layouts {

// The Preview window (50) and its gadgets; the left and right arrow keys
// post menu events 209 and 210.
inline constexpr int kPreviewWindow = 50;
inline constexpr int kPreviewHelpButton = 192;
inline constexpr int kPreviewPrintButton = 193;
inline constexpr int kPreviewExitButton = 194;
inline constexpr int kPreviewScrollArea = 195;
inline constexpr int kPreviewCanvas = 196;
inline constexpr int kPreviewPageSelector = 197;
inline constexpr int kMenuPreviewPreviousPage = 209;
inline constexpr int kMenuPreviewNextPage = 210;
inline constexpr int kPreviewIcon = 139;
inline constexpr int kPreviewExitIcon = 54;

}  // namespace layouts

namespace layouts {

// The E-Mail Documents window (15) and its gadgets.
inline constexpr int kEmailWindow = 15;
inline constexpr int kEmailHelpButton = 302;
inline constexpr int kEmailServerField = 303;
inline constexpr int kEmailPortField = 304;
inline constexpr int kEmailEncryptionCombo = 305;
inline constexpr int kEmailUserField = 306;
inline constexpr int kEmailPasswordField = 307;
inline constexpr int kEmailFromField = 308;
inline constexpr int kEmailSubjectField = 309;
inline constexpr int kEmailBodyEditor = 310;
inline constexpr int kEmailRecipientsList = 311;
inline constexpr int kEmailTestButton = 312;
inline constexpr int kEmailSelectedOption = 313;
inline constexpr int kEmailAllListedOption = 314;
inline constexpr int kEmailHighQualityBox = 315;
inline constexpr int kEmailImageFilesOption = 316;
inline constexpr int kEmailPdfFileOption = 317;
inline constexpr int kEmailSaveLogButton = 318;
inline constexpr int kEmailStartButton = 319;
inline constexpr int kEmailExitButton = 320;
inline constexpr int kEmailStatusLine = 321;
inline constexpr int kEmailIcon = 217;
inline constexpr int kEmailTestIcon = 52;
inline constexpr int kEmailStartIcon = 232;
inline constexpr int kUnencryptedIcon = 69;
inline constexpr int kEncryptedIcon = 68;

}  // namespace layouts
