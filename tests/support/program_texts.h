#pragma once
// Texts of the program that the tests driving it from outside wait for or compare: written out
// here rather than taken from the program, so that a changed text fails the tests.

namespace hemu::testkit {

constexpr char kCaption[] = "禾木文件关联修改器 v1.0";
constexpr char kProgramDialogTitle[] = "请选择关联主程序:";
constexpr char kIconDialogTitle[] = "请选择图标路径:";

// The second part of the status bar.
constexpr char kWaiting[] = "等待用户输入";
constexpr char kAssociated[] = "文件关联完毕";
constexpr char kRemoved[] = "取消关联成功";
constexpr char kCopyFailedStatus[] = "保存关联图标失败";
constexpr char kRegistryFailed[] = "写入注册表失败";
constexpr char kRemovalFailed[] = "取消关联失败";
constexpr char kBackupFailed[] = "保存注册表备份失败";
constexpr char kUnrecordable[] = "无法备份注册表，未做修改";
constexpr char kBadClassName[] = "关联名有误";
constexpr char kBadExtensions[] = "后缀名有误";
constexpr char kNoProgram[] = "找不到程序";
constexpr char kNoIconFile[] = "找不到图标文件";
constexpr char kDeclined[] = "已取消，未做任何修改";
constexpr char kChoiceNotCleared[] = "文件关联完毕，但有默认程序选择未能清除";
// Followed by the extensions, then kStillChosenEnd: "文件关联完毕，但 .txt 仍按用户的选择打开".
constexpr char kStillChosenStart[] = "文件关联完毕，但 ";
constexpr char kStillChosenEnd[] = " 仍按用户的选择打开";

// Message boxes.
constexpr char kCopyFailedBox[] = "保存关联图标失败！请检查程序是否拥有相关权限";
constexpr char kRegistryFailedBox[] = "写入注册表失败！请检查程序是否拥有相关权限";
constexpr char kRemovalFailedBox[] = "取消关联失败！请检查程序是否拥有相关权限";
constexpr char kBackupFailedBox[] = "保存注册表备份失败！请检查程序是否拥有相关权限";
constexpr char kNoExtensionBox[] = "你还没有填写后缀名";
constexpr char kBadClassNameBox[] = "关联名不能以“\\”开头或结尾，也不能含有相连的“\\”";
constexpr char kHalfCharacterBox[] = "后缀名的最后一个字不完整";
// Followed by the path as typed (quotes and blanks around it taken off) and "”".
constexpr char kNoProgramBoxStart[] = "找不到程序“";
constexpr char kNoIconFileBoxStart[] = "找不到图标文件“";
// "无法备份注册表项“HKEY_CLASSES_ROOT\<key>”：<why>。未做任何修改"
constexpr char kUnrecordableBoxStart[] = "无法备份注册表项“";
// Questions (Yes/No with No the default, or Yes/No/Cancel) end with these.
constexpr char kQuestionEnd[] = "\r\n确定要继续吗？";
constexpr char kUserChoiceQuestionEnd[] =
    "是否一并清除这些选择？\r\n是：清除后关联　否：只关联　取消：不做任何修改";
// The question before a press that lists extensions Windows runs or opens itself: the names
// (".exe、.bat", at most five, then " 等 N 个"), then one of these, then kQuestionEnd.
constexpr char kSystemAssociateQuestion[] =
    " 文件由 Windows 自己运行或打开。关联后，双击它们将只会用这个程序打开。";
constexpr char kSystemRemoveQuestion[] =
    " 文件由 Windows 自己运行或打开。取消关联后，双击它们将无法打开。";
// Added to the removal's question when .reg is among them.
constexpr char kRegNotImportable[] = "注册表备份文件（.reg）也将无法双击导入。";
// Before a removal that deletes a class other extensions use: kSharedClassStart, the class,
// kSharedClassMiddle, the other extensions ("、" between them), kSharedClassEnd; one line per
// class, then kQuestionEnd.
constexpr char kSharedClassStart[] = "要删除的类“";
constexpr char kSharedClassMiddle[] = "”还被未列出的 ";
constexpr char kSharedClassEnd[] = " 使用，删除后这些文件也将无法打开。";
// Before an association whose extensions follow a user's choice of another class: this, one
// line ".ext：ProgId\r\n" for each, then kUserChoiceQuestionEnd.
constexpr char kUserChoiceQuestionStart[] =
    "以下后缀名在 Windows 中已选定了默认打开程序，这一选择优先于本次关联：\r\n";
constexpr char kUnrepresentablePathBox[] =
    "所选文件的路径含有系统代码页无法表示的字符，请将文件移到只含中英文字符的路径后再选择";

}  // namespace hemu::testkit
