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

// Message boxes.
constexpr char kCopyFailedBox[] = "保存关联图标失败！请检查程序是否拥有相关权限";
constexpr char kRegistryFailedBox[] = "写入注册表失败！请检查程序是否拥有相关权限";
constexpr char kRemovalFailedBox[] = "取消关联失败！请检查程序是否拥有相关权限";
constexpr char kBackupFailedBox[] = "保存注册表备份失败！请检查程序是否拥有相关权限";
constexpr char kNoExtensionBox[] = "你还没有填写后缀名";
constexpr char kUnrepresentablePathBox[] =
    "所选文件的路径含有系统代码页无法表示的字符，请将文件移到只含中英文字符的路径后再选择";

}  // namespace hemu::testkit
