#pragma once
// The help text under the input fields: what each field means, with an example.

namespace hemu {

// Twelve lines joined by CR LF; the even-numbered paragraphs are separated by empty lines. The
// quotation marks are the full-width ones, the colons after the field names ASCII.
inline constexpr char kHelpText[] =
    "程序路径:关联程序的绝对路径，如果留空则取消关联\r\n"
    "后缀名:关联文件的后缀名，多个后缀名用|分隔\r\n"
    "\r\n"
    "例如你想用记事本打开txt和ini文件，那么程序路径要写“C:\\Windows\\notepad.exe”，"
    "而后缀名要写“txt|ini”\r\n"
    "\r\n"
    "图标路径就是关联图标的图标路径，留空则从关联程序中提取。可以是ico图标文件，"
    "也可以是可执行文件exe，也可以是动态链接库dll文件，也可以留空\r\n"
    "\r\n"
    "文件类型则是对于该关联的说明(被关联文件属性中的文件类型)，"
    "例如可以填“Notepad++ Document”\r\n"
    "\r\n"
    "关联名则是该关联的名称，例如“Notepad++ Document”，不建议使用中文\r\n"
    "\r\n"
    "图标预览中会显示图标的最小尺寸，关联后，程序图标会根据实际情况显示，不必太过在意，仅供参考";

}  // namespace hemu
