#pragma once

// The tool's own texts, used exactly as they stand.

namespace ywf::texts {

inline constexpr const char* windowCaption = "音文分段器";
// The accessible name of the number box, which has no caption of its own.
inline constexpr const char* numberEditName = "份数或长度（数字）";
inline constexpr const char* warningTitle = "警告";
inline constexpr const char* defaultTitle = "信息：";

inline constexpr const char* txtDialogTitle = "请选择您要切割的TXT文件";
inline constexpr const char* mp3DialogTitle = "请选择您要截取的MP3文件";
inline constexpr const char* txtFilter = "txt文件(*.txt)|*.txt";
inline constexpr const char* mp3Filter = "mp3文件(*.mp3)|*.mp3";
inline constexpr const char* txtRefused = "请选择TXT文件调入！";
inline constexpr const char* mp3Refused = "请选择MP3文件调入!";
inline constexpr const char* cannotRead = "无法读取所选文件，请重新调入!";
inline constexpr const char* tooLarge = "文件太大（2GB及以上），无法调入!";
inline constexpr const char* noMemory = "内存不足，无法调入该文件!";

inline constexpr const char* notLoaded = "请先调入文件!";
inline constexpr const char* badNumber = "请在编辑框内输入大于1的整数";
inline constexpr const char* tooLong = "请注意，您输入的长度已超出选择文件的长度，\n请重新输入";
inline constexpr const char* folderTitle = "请选择保存路径";
inline constexpr const char* success = "成功！如还需截取或切割文件，请重新加入文件";
// Followed by the path of the file that could not be written.
inline constexpr const char* writeFailedLead = "无法保存文件：";
inline constexpr const char* writeFailedTail =
    "\n没有写入任何文件，已调入的文件仍保留，请换个保存路径重试!";
// A split or cut stopped by the user: nothing of it was written.
inline constexpr const char* cancelled = "已取消，没有写入任何文件。已调入的文件仍保留。";
// An MP3 cut whose marks enclose nothing.
inline constexpr const char* emptyCut =
    "截取的片段是空的，没有写入文件。\n请在MP3播放时按Shift+U设置起点，按Shift+O设置终点"
    "（终点要在起点之后），再截取。";
// Asked before an MP3 cut replaces a file: the lead, the path, the tail.
inline constexpr const char* replaceTitle = "文件已存在";
inline constexpr const char* replaceLead = "文件已存在：";
inline constexpr const char* replaceTail = "\n要替换它吗?";
inline constexpr const char* replaceButton = "替换";
inline constexpr const char* cancelButton = "取消";
// The progress of a long split or cut: "正在保存第 k 份，共 N 份".
inline constexpr const char* progressTitle = "正在保存";
inline constexpr const char* progressPartLead = "正在保存第 ";
inline constexpr const char* progressPartMiddle = " 份，共 ";
inline constexpr const char* progressPartTail = " 份";
inline constexpr const char* progressCancelling = "正在取消，请稍候……";
inline constexpr const char* progressBarName = "保存进度";

// The desktop's shortcut portal (Wayland): each lead is followed by the hotkeys concerned,
// one a line.
inline constexpr const char* hotkeysPending =
    "桌面正在询问是否允许本工具使用全局快捷键，请在桌面弹出的对话框中选择允许。"
    "允许之前，以下快捷键不起作用：";
inline constexpr const char* hotkeysDeclined =
    "桌面没有允许以下全局快捷键，按下它们不会有反应（可在桌面的系统设置中重新允许）：";
inline constexpr const char* hotkeysUnavailable =
    "无法通过桌面注册全局快捷键，以下快捷键不起作用：";
inline constexpr const char* hotkeysWithdrawn =
    "桌面收回了本工具的全局快捷键，以下快捷键不再起作用：";

inline constexpr const char* helpTitle = "温馨提示";
inline constexpr const char* helpText =
    "本程序由墨云樵夫编写，体积小，无须安装，\n操作方便，非常适合盲人使用.";

}  // namespace ywf::texts
