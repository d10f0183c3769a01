<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutSettingsBlock</name>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>会听你说话的语音跟随提词器</translation>
    </message>
    <message>
        <source>© 2026 Oratelle. All rights reserved.</source>
        <translation>© 2026 Oratelle。保留所有权利。</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Collected / Shared Personal Information</source>
        <translation>收集/共享个人信息清单</translation>
    </message>
    <message>
        <source>View collected/shared personal information</source>
        <translation>查看收集/共享个人信息清单</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>反馈问题</translation>
    </message>
    <message>
        <source>Share with Friends</source>
        <translation>分享给朋友们</translation>
    </message>
    <message>
        <source>Recommend Oratelle to others</source>
        <translation>把 Oratelle 推荐给朋友</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>法律</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>使用条款</translation>
    </message>
    <message>
        <source>Danger Zone</source>
        <translation>危险区</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>删除账号</translation>
    </message>
    <message>
        <source>Permanently delete your account and cloud data</source>
        <translation>永久删除账号与云端数据</translation>
    </message>
    <message>
        <source>Check whether a newer build of Oratelle is available</source>
        <translation>查看是否有 Oratelle 的新版本</translation>
    </message>
</context>
<context>
    <name>AboutTexts</name>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>版本 %1（构建 %2）</translation>
    </message>
    <message>
        <source>English pronunciations: the CMU Pronouncing Dictionary, © Carnegie Mellon University, BSD 2-Clause licence.</source>
        <translation>英语发音：CMU Pronouncing Dictionary，© Carnegie Mellon University，BSD 2-Clause 许可。</translation>
    </message>
    <message>
        <source>Japanese word readings: IPAdic, NAIST licence with the ICOT terms.</source>
        <translation>日语词语读音：IPAdic，NAIST 许可（含 ICOT 条款）。</translation>
    </message>
    <message>
        <source>Kanji readings: KANJIDIC2, © Electronic Dictionary Research and Development Group, EDRDG licence (CC BY-SA 3.0).</source>
        <translation>汉字读音：KANJIDIC2，© Electronic Dictionary Research and Development Group，EDRDG 许可（CC BY-SA 3.0）。</translation>
    </message>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>会听你说话的语音跟随提词器</translation>
    </message>
</context>
<context>
    <name>AccountSection</name>
    <message>
        <source>Guest</source>
        <translation>游客</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登录</translation>
    </message>
</context>
<context>
    <name>AudioProcessing</name>
    <message>
        <source>Echo cancellation</source>
        <translation>回声消除</translation>
    </message>
    <message>
        <source>Useful for speaker playback, meeting apps, or acoustic echo. Turn it off again if follow becomes slower, misses words, or feels less stable.</source>
        <translation>适用于扬声器外放、会议软件或有回声的环境。若跟随变慢、漏词或不够稳定，请再关闭。</translation>
    </message>
    <message>
        <source>Noise suppression</source>
        <translation>噪声抑制</translation>
    </message>
    <message>
        <source>Useful in meeting rooms, with air conditioning, or with obvious background noise. Usually unnecessary in quiet rooms.</source>
        <translation>适用于会议室、开空调或背景噪声明显的环境。安静的房间通常不需要。</translation>
    </message>
    <message>
        <source>Automatic gain</source>
        <translation>自动增益</translation>
    </message>
    <message>
        <source>Useful when speaking distance changes a lot. Try it if follow speed becomes uneven or recognition gets less stable as you move closer or farther away.</source>
        <translation>适用于说话距离变化较大的情况。若靠近或远离时跟随速度不均或识别不稳定，可以试试。</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>操作失败，请稍后再试</translation>
    </message>
    <message>
        <source>Email not verified. Please check your inbox.</source>
        <translation>邮箱未验证，请检查邮件</translation>
    </message>
    <message>
        <source>Account already exists, please sign in</source>
        <translation>账号已存在，请直接登录</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>邮箱或密码不正确</translation>
    </message>
    <message>
        <source>Network connection failed. Please try again.</source>
        <translation>网络连接失败，请稍后重试</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>尝试次数过多，请稍后再试</translation>
    </message>
    <message>
        <source>Authentication service is temporarily unavailable. Please try again later.</source>
        <translation>认证服务暂时不可用，请稍后再试</translation>
    </message>
</context>
<context>
    <name>CameraControlBar</name>
    <message>
        <source>Recording...</source>
        <translation>录制中</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>开始录制</translation>
    </message>
    <message>
        <source>Switch Camera</source>
        <translation>切换前后摄</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Rewind 15s</source>
        <translation>倒退15秒</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>停止录制并结束跟读</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>CloudSync</name>
    <message>
        <source>This app version is too old. Upgrade to continue using cloud sync.</source>
        <translation>此版本过旧，需升级后才能继续使用云同步</translation>
    </message>
    <message>
        <source>Sync failed: </source>
        <translation>同步失败: </translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>未登录</translation>
    </message>
    <message>
        <source>Sync disabled</source>
        <translation>同步未启用</translation>
    </message>
    <message>
        <source>Syncing</source>
        <translation>正在同步</translation>
    </message>
    <message>
        <source>Synced</source>
        <translation>已同步</translation>
    </message>
    <message>
        <source>Sync failed</source>
        <translation>同步失败</translation>
    </message>
    <message>
        <source>Sync completed</source>
        <translation>同步成功</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>打开设置</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>立即同步</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>错误: </translation>
    </message>
    <message>
        <source>Cloud sync is on, but the first sync failed: </source>
        <translation>云同步已开启，但首次同步失败：</translation>
    </message>
    <message>
        <source>. It will retry automatically.</source>
        <translation>。稍后会自动重试。</translation>
    </message>
    <message>
        <source>Cloud data deleted successfully</source>
        <translation>云端数据已删除</translation>
    </message>
    <message>
        <source>Not synced yet</source>
        <translation>尚未同步</translation>
    </message>
</context>
<context>
    <name>CloudSyncSettingsBlock</name>
    <message>
        <source>Cloud Sync</source>
        <translation>云同步</translation>
    </message>
    <message>
        <source>Sync your scripts across devices</source>
        <translation>跨设备同步您的文稿</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>删除云端数据</translation>
    </message>
    <message>
        <source>Remove all your data from our servers</source>
        <translation>从服务器删除您的所有数据</translation>
    </message>
</context>
<context>
    <name>CountdownOverlayView</name>
    <message>
        <source>Starting in %1 s</source>
        <translation>%1 秒后开始</translation>
    </message>
</context>
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>资料库文件已损坏，无法打开。您可以将其另存为 %1，并使用一个新的空资料库开始。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>保留损坏的文件并新建资料库</translation>
    </message>
</context>
<context>
    <name>DeleteAccountDialog</name>
    <message>
        <source>Delete Account</source>
        <translation>删除账号</translation>
    </message>
    <message>
        <source>This action cannot be undone. Your account and all associated cloud data, including your scripts, will be permanently deleted.</source>
        <translation>此操作不可撤销。您的账号及其关联的所有云端数据（包括文稿）都将被永久删除。</translation>
    </message>
    <message>
        <source>I understand deletion is irreversible</source>
        <translation>我已了解删除后不可恢复</translation>
    </message>
    <message>
        <source>Type DELETE to confirm:</source>
        <translation>请输入 DELETE 以确认：</translation>
    </message>
    <message>
        <source>Deleting account. Please do not close the app...</source>
        <translation>正在删除账号，请勿关闭应用...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <translation>永久删除</translation>
    </message>
    <message>
        <source>Delete account failed: </source>
        <translation>删除账号失败：</translation>
    </message>
    <message>
        <source>Account deleted.</source>
        <translation>账号已删除。</translation>
    </message>
    <message>
        <source>Account deleted, but some local data could not be cleared: </source>
        <translation>账号已删除，但部分本地数据未能清除：</translation>
    </message>
</context>
<context>
    <name>DeleteAccountTile</name>
    <message>
        <source>Delete Account</source>
        <translation>删除账号</translation>
    </message>
    <message>
        <source>Permanently delete your account and cloud data</source>
        <translation>永久删除账号与云端数据</translation>
    </message>
</context>
<context>
    <name>DesktopAccountSection</name>
    <message>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>退出登录</translation>
    </message>
</context>
<context>
    <name>DesktopHomeShell</name>
    <message>
        <source>Expand sidebar</source>
        <translation>展开侧边栏</translation>
    </message>
    <message>
        <source>Collapse sidebar</source>
        <translation>收起侧边栏</translation>
    </message>
</context>
<context>
    <name>DesktopScriptDetailCard</name>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>字数</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行数</translation>
    </message>
    <message>
        <source>Est. Time</source>
        <translation>预计时长</translation>
    </message>
</context>
<context>
    <name>DesktopScriptLibrary</name>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Search scripts</source>
        <translation>搜索文稿</translation>
    </message>
    <message>
        <source>No matching scripts</source>
        <translation>没有匹配的文稿</translation>
    </message>
    <message>
        <source>Failed to load scripts</source>
        <translation>文稿加载失败</translation>
    </message>
</context>
<context>
    <name>DesktopSettingsPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>DocumentImport</name>
    <message>
        <source>The selected file could not be accessed. Choose it again and grant file access.</source>
        <translation>无法访问所选文件。请重新选择并授权文件访问。</translation>
    </message>
    <message>
        <source>Import Failed: %1</source>
        <translation>导入失败: %1</translation>
    </message>
    <message>
        <source>File imported successfully</source>
        <translation>文件导入成功</translation>
    </message>
    <message>
        <source>Documents (%1)</source>
        <translation>文档 (%1)</translation>
    </message>
</context>
<context>
    <name>DynamicTextView</name>
    <message>
        <source>No text content</source>
        <translation>没有文本内容</translation>
    </message>
</context>
<context>
    <name>EmptyLibraryView</name>
    <message>
        <source>No Scripts Yet</source>
        <translation>还没有文稿</translation>
    </message>
    <message>
        <source>Create First Script</source>
        <translation>创建第一个文稿</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
</context>
<context>
    <name>ExportFormatDialog</name>
    <message>
        <source>Export Script</source>
        <translation>导出文稿</translation>
    </message>
    <message>
        <source>Select Export Format</source>
        <translation>选择导出格式</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsBlock</name>
    <message>
        <source>Theme Mode</source>
        <translation>主题模式</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>亮色模式</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>暗色模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
</context>
<context>
    <name>GoogleLoopbackSignIn</name>
    <message>
        <source>Sign-in was canceled. You can close this page and return to Oratelle.</source>
        <translation>登录已取消。你可以关闭此页面并返回 Oratelle。</translation>
    </message>
    <message>
        <source>Signed in. You can close this page and return to Oratelle.</source>
        <translation>已登录。你可以关闭此页面并返回 Oratelle。</translation>
    </message>
</context>
<context>
    <name>HomeActions</name>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>确定要删除</translation>
    </message>
    <message>
        <source>?</source>
        <translation>吗?</translation>
    </message>
    <message>
        <source>Delete Script</source>
        <translation>删除文稿</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>The script could not be deleted: %1</source>
        <translation>无法删除文稿: %1</translation>
    </message>
</context>
<context>
    <name>ImportProgressDialog</name>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Importing %1…</source>
        <translation>正在导入 %1…</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
</context>
<context>
    <name>ImportedText</name>
    <message>
        <source>Text received. The import will open once the current session ends</source>
        <translation>已收到所选文本，将在当前会话结束后打开导入</translation>
    </message>
    <message>
        <source>Your script list is still loading. The imported text is kept — please try again shortly</source>
        <translation>文稿列表尚未加载完成，待导入文本已保留，请稍后重试</translation>
    </message>
    <message>
        <source>Import now</source>
        <translation>继续导入</translation>
    </message>
    <message>
        <source>Save failed: %1. Your edits stay in the editor</source>
        <translation>保存失败: %1，你编辑的内容仍保留在编辑器中</translation>
    </message>
    <message>
        <source>Share import failed: %1</source>
        <translation>分享导入失败: %1</translation>
    </message>
    <message>
        <source>Only plain text, TXT, and Markdown shares are supported for now</source>
        <translation>暂仅支持纯文本、TXT 和 Markdown 分享</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Sign In</source>
        <comment>page title</comment>
        <translation>登录</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>page title</comment>
        <translation>注册账号</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>忘记密码?</translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>button</comment>
        <translation>登录</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>button</comment>
        <translation>注册</translation>
    </message>
    <message>
        <source>No account? Sign up</source>
        <translation>没有账号？去注册</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>已有账号？去登录</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>或</translation>
    </message>
    <message>
        <source>Sign in with Google</source>
        <translation>使用 Google 登录</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>使用 Apple 登录</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>邮箱格式不正确</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密码至少需6位</translation>
    </message>
    <message>
        <source>Sign-up request submitted. If this email is not registered, you&apos;ll receive a verification email.</source>
        <translation>注册申请已提交！如果该邮箱未被注册，您将收到验证邮件。</translation>
    </message>
    <message>
        <source>Signed up successfully</source>
        <translation>注册成功</translation>
    </message>
    <message>
        <source>Signed in successfully</source>
        <translation>登录成功</translation>
    </message>
    <message>
        <source>Resend verification</source>
        <translation>重发验证信</translation>
    </message>
    <message>
        <source>Send failed: </source>
        <translation>发送失败: </translation>
    </message>
    <message>
        <source>Verification email resent</source>
        <translation>已重新发送验证邮件</translation>
    </message>
    <message>
        <source>Sign in failed: </source>
        <translation>登录失败: </translation>
    </message>
    <message>
        <source>Sign up failed: </source>
        <translation>注册失败: </translation>
    </message>
    <message>
        <source>Please enter your email to reset password</source>
        <translation>请输入邮箱以重置密码</translation>
    </message>
    <message>
        <source>If this email is registered, you&apos;ll receive a password reset email. Please check inbox and spam.</source>
        <translation>如果该邮箱已注册，你将收到重置密码邮件，请检查收件箱和垃圾邮件</translation>
    </message>
</context>
<context>
    <name>MenuLabels</name>
    <message>
        <source>About Oratelle</source>
        <translation>关于 Oratelle</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Quit Oratelle</source>
        <translation>退出 Oratelle</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>打开…</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Prompter</source>
        <translation>提词器</translation>
    </message>
    <message>
        <source>Start/Pause</source>
        <translation>开始/暂停</translation>
    </message>
    <message>
        <source>Exit Prompter</source>
        <translation>退出提词器</translation>
    </message>
    <message>
        <source>Rewind 15 Seconds</source>
        <translation>倒退 15 秒</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>增大字号</translation>
    </message>
    <message>
        <source>Decrease Font Size</source>
        <translation>减小字号</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>关闭窗口</translation>
    </message>
    <message>
        <source>Keep Main Window on Top</source>
        <translation>始终置顶主窗</translation>
    </message>
    <message>
        <source>Dock to Top of Screen</source>
        <translation>贴顶到屏幕顶部</translation>
    </message>
    <message>
        <source>Restore Window</source>
        <translation>还原窗口</translation>
    </message>
    <message>
        <source>Output Window Click-through</source>
        <translation>输出窗正文穿透</translation>
    </message>
</context>
<context>
    <name>MicrophoneExplanationDialog</name>
    <message>
        <source>Microphone access needed</source>
        <translation>需要使用麦克风</translation>
    </message>
    <message>
        <source>Oratelle needs microphone access for %1. It is only enabled when you tap the related feature and is not collected in the background.</source>
        <translation>Oratelle 需要使用麦克风，用于%1。仅在你主动点击相关功能时启用，不会在后台持续采集。</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>暂不</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
</context>
<context>
    <name>MirrorModeLabel</name>
    <message>
        <source>Script: normal</source>
        <translation>台词：正常</translation>
    </message>
    <message>
        <source>Script: horizontal mirror</source>
        <translation>台词：左右镜像</translation>
    </message>
    <message>
        <source>Script: vertical mirror</source>
        <translation>台词：上下镜像</translation>
    </message>
</context>
<context>
    <name>PasswordRecoveryListener</name>
    <message>
        <source>This link could not be used: %1</source>
        <translation>无法使用此链接：%1</translation>
    </message>
</context>
<context>
    <name>PersonalInformationPage</name>
    <message>
        <source>Collected / Shared Personal Information</source>
        <translation>收集/共享个人信息清单</translation>
    </message>
    <message>
        <source>The lists below only cover information that this build may actually collect or share;</source>
        <translation>以下内容仅列出当前版本实际会收集或共享的信息；</translation>
    </message>
    <message>
        <source>Collected personal information</source>
        <translation>已收集个人信息清单</translation>
    </message>
    <message>
        <source>Scripts, titles, descriptions, tags, imported/exported files, and local app settings are stored on your device by default.</source>
        <translation>脚本、标题、描述、标签、导入 / 导出文件和本地应用设置默认保存在你的设备上。</translation>
    </message>
    <message>
        <source>Account details such as your sign-in email, user ID, and authorization status are used for sign-in, authentication, and account management.</source>
        <translation>账号信息（如登录邮箱、用户 ID 和授权状态）用于登录、身份验证和账号管理。</translation>
    </message>
    <message>
        <source>Cloud-synced content and the account identifiers needed for sync are processed only when you enable cloud sync.</source>
        <translation>云同步内容和同步所需的账户标识符，仅在你主动开启云同步时处理。</translation>
    </message>
    <message>
        <source>Support contact details, such as the email address and message content you send us, are used to reply to questions and requests.</source>
        <translation>支持联系信息（如你发送邮件时提供的邮箱地址和邮件内容）用于回复问题与处理请求。</translation>
    </message>
    <message>
        <source>Device and usage information, such as app version, basic device details, and feature usage, are used for troubleshooting, statistics, and product improvement.</source>
        <translation>设备与使用信息（如应用版本、基础设备信息和功能使用情况）用于故障排查、统计和产品改进。</translation>
    </message>
    <message>
        <source>Shared with third parties</source>
        <translation>与第三方共享个人信息清单</translation>
    </message>
    <message>
        <source>Supabase: used for account authentication, cloud sync, and cloud data storage.</source>
        <translation>Supabase：用于账号认证、云同步和云端数据存储。</translation>
    </message>
    <message>
        <source>: used for anonymous analytics, feature statistics, crash troubleshooting, and performance monitoring.</source>
        <translation>：用于匿名分析、功能统计、崩溃排查和性能监测。</translation>
    </message>
    <message>
        <source>Google / Apple sign-in services: used to complete third-party account authorization.</source>
        <translation>Google / Apple 登录服务：用于完成第三方账号授权登录。</translation>
    </message>
    <message>
        <source>We do not sell your personal information. If you use only the offline local prompting features, the related data usually stays on your device.</source>
        <translation>我们不会出售你的个人信息。若你只离线使用本地提词功能，相关数据通常会保留在设备内。</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿进度：第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>PrompterBars</name>
    <message>
        <source>Close output</source>
        <translation>关闭输出</translation>
    </message>
    <message>
        <source>Listening — follow active</source>
        <translation>听读中 — 跟读进行中</translation>
    </message>
    <message>
        <source>Idle — not listening</source>
        <translation>空闲 — 未在跟读</translation>
    </message>
    <message>
        <source>Connection interrupted — showing the last frame</source>
        <translation>连接暂时中断 · 显示的是最后一帧</translation>
    </message>
    <message>
        <source>Keep main window on top</source>
        <translation>主窗始终置顶</translation>
    </message>
    <message>
        <source>Restore window</source>
        <translation>还原窗口</translation>
    </message>
    <message>
        <source>Dock to top of screen (under camera)</source>
        <translation>贴顶到屏幕顶部（镜头正下方）</translation>
    </message>
    <message>
        <source>Prompter output</source>
        <translation>提词输出</translation>
    </message>
    <message>
        <source>Switch output destination</source>
        <translation>切换输出目的地</translation>
    </message>
    <message>
        <source>Edit Script</source>
        <translation>编辑文稿</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>More controls</source>
        <translation>更多控制</translation>
    </message>
    <message>
        <source>Reset floating window position</source>
        <translation>重置浮窗位置</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Rewind 15s</source>
        <translation>倒退15秒</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Decrease Font Size</source>
        <translation>减小字号</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>增大字号</translation>
    </message>
    <message>
        <source>Font size: %1 pt</source>
        <translation>字号：%1 pt</translation>
    </message>
</context>
<context>
    <name>PrompterBehaviorSettingsBlock</name>
    <message>
        <source>Mirror Mode</source>
        <translation>镜像模式</translation>
    </message>
    <message>
        <source>Flip the script for a teleprompter glass. Camera previews stay unflipped.</source>
        <translation>翻转台词以适配提词器玻璃，摄像头预览保持正常方向</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>左右镜像</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>上下镜像</translation>
    </message>
    <message>
        <source>Keep screen on while listening</source>
        <translation>听读时常亮</translation>
    </message>
    <message>
        <source>Prevent the screen from sleeping during listening</source>
        <translation>听读中保持屏幕常亮</translation>
    </message>
    <message>
        <source>Keep main window on top</source>
        <translation>主窗始终置顶</translation>
    </message>
    <message>
        <source>Keep the prompter window above other windows, including full-screen apps</source>
        <translation>提词窗口保持在其他窗口（含全屏应用）之上</translation>
    </message>
    <message>
        <source>Output Window</source>
        <translation>输出窗口</translation>
    </message>
    <message>
        <source>Floating Window Background</source>
        <translation>浮窗背景不透明度</translation>
    </message>
    <message>
        <source>Applies to the floating output window only; external displays always use an opaque background.</source>
        <translation>仅作用于输出浮窗的背景；外接屏幕始终为不透明背景。</translation>
    </message>
    <message>
        <source>Click-through body on output window</source>
        <translation>输出窗正文鼠标穿透</translation>
    </message>
    <message>
        <source>Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and clickable</source>
        <translation>正文点击落到下层窗口；顶部与底部工具条仍可拖动与操作</translation>
    </message>
</context>
<context>
    <name>PrompterCompactControls</name>
    <message>
        <source>Decrease Font Size</source>
        <translation>减小字号</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>增大字号</translation>
    </message>
</context>
<context>
    <name>PrompterKeyHint</name>
    <message>
        <source>Space  Pause   ←  Rewind   Esc  Exit   Move the pointer to the edge to show controls</source>
        <translation>空格  暂停   ←  回退   Esc  退出   移动鼠标到边缘显示控制条</translation>
    </message>
</context>
<context>
    <name>PrompterOutput</name>
    <message>
        <source>Couldn’t change prompter output</source>
        <translation>无法切换提词输出</translation>
    </message>
    <message>
        <source>External display disconnected. Output moved to this computer.</source>
        <translation>外接显示器已断开，输出已移至这台电脑。</translation>
    </message>
    <message>
        <source>Prompter output closed unexpectedly.</source>
        <translation>提词输出意外关闭。</translation>
    </message>
    <message>
        <source>The main window moved onto the output display, so the prompter returned to the floating window.</source>
        <translation>主窗口移到了输出屏，提词输出已自动回到浮窗。</translation>
    </message>
    <message>
        <source>Prompter output is temporarily unresponsive.</source>
        <translation>提词输出暂时无响应。</translation>
    </message>
    <message>
        <source>Unable to connect to the prompter output.</source>
        <translation>无法连接到提词器输出。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Close output</source>
        <translation>关闭输出</translation>
    </message>
    <message>
        <source>Return to output selection</source>
        <translation>返回输出选择</translation>
    </message>
    <message>
        <source>Connecting to prompter output…</source>
        <translation>正在连接提词器输出…</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>听读中</translation>
    </message>
    <message>
        <source>Recognition: </source>
        <translation>识别语言：</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>后退 10 秒</translation>
    </message>
    <message>
        <source>Smaller text</source>
        <translation>缩小文字</translation>
    </message>
    <message>
        <source>Font size: </source>
        <translation>字号：</translation>
    </message>
    <message>
        <source>Larger text</source>
        <translation>放大文字</translation>
    </message>
    <message>
        <source>Switch output destination</source>
        <translation>切换输出目的地</translation>
    </message>
    <message>
        <source>Reset floating window position</source>
        <translation>重置浮窗位置</translation>
    </message>
    <message>
        <source>Click-through enabled</source>
        <translation>正文鼠标穿透中</translation>
    </message>
    <message>
        <source>Connection interrupted — showing the last frame</source>
        <translation>连接暂时中断 · 显示的是最后一帧</translation>
    </message>
    <message>
        <source>Move window left</source>
        <translation>向左移动窗口</translation>
    </message>
    <message>
        <source>Move window right</source>
        <translation>向右移动窗口</translation>
    </message>
    <message>
        <source>Move window up</source>
        <translation>向上移动窗口</translation>
    </message>
    <message>
        <source>Move window down</source>
        <translation>向下移动窗口</translation>
    </message>
    <message>
        <source>Drag to move the window. When focused, press arrow keys to nudge it 10 pt, or use Ctrl+arrow keys.</source>
        <translation>拖动可移动窗口。聚焦后用方向键每次微调 10 pt，也可用 Ctrl+方向键。</translation>
    </message>
    <message>
        <source>Move prompter window</source>
        <translation>移动提词器窗口</translation>
    </message>
    <message>
        <source>Increase window width</source>
        <translation>增加窗口宽度</translation>
    </message>
    <message>
        <source>Decrease window width</source>
        <translation>减小窗口宽度</translation>
    </message>
    <message>
        <source>Increase window height</source>
        <translation>增加窗口高度</translation>
    </message>
    <message>
        <source>Decrease window height</source>
        <translation>减小窗口高度</translation>
    </message>
    <message>
        <source>Drag to resize the window. When focused, use arrow keys to adjust its width or height by 10 pt.</source>
        <translation>拖动可调整窗口大小。聚焦后用方向键每次调整宽度或高度 10 pt。</translation>
    </message>
    <message>
        <source>Resize prompter window</source>
        <translation>调整提词器窗口大小</translation>
    </message>
</context>
<context>
    <name>PrompterOutputPicker</name>
    <message>
        <source>Choose a display</source>
        <translation>选择显示器</translation>
    </message>
    <message>
        <source>Prompter output</source>
        <translation>提词输出</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>上次使用</translation>
    </message>
    <message>
        <source>Free-floating window</source>
        <translation>自由浮窗</translation>
    </message>
    <message>
        <source>No external display detected</source>
        <translation>未检测到外接显示器</translation>
    </message>
    <message>
        <source>External display</source>
        <translation>外接屏</translation>
    </message>
    <message>
        <source>Close output</source>
        <translation>关闭输出</translation>
    </message>
    <message>
        <source>Prompter output uses a dark reading mode for on-camera legibility.</source>
        <translation>提词输出使用深色阅读模式，便于拍摄时清晰阅读。</translation>
    </message>
    <message>
        <source>Desktops &amp; full-screen</source>
        <translation>桌面与全屏</translation>
    </message>
    <message>
        <source>Only the current desktop</source>
        <translation>仅当前桌面</translation>
    </message>
    <message>
        <source>The floating window stays on the desktop where it was opened. This is the default.</source>
        <translation>浮窗只停留在打开它的那个桌面。这是默认选项。</translation>
    </message>
    <message>
        <source>All desktops</source>
        <translation>跟随所有桌面</translation>
    </message>
    <message>
        <source>The floating window follows you when you switch between desktops.</source>
        <translation>切换桌面时，浮窗会跟着你一起移动。</translation>
    </message>
    <message>
        <source>All desktops + above full-screen apps</source>
        <translation>跟随所有桌面 + 显示在全屏应用之上</translation>
    </message>
    <message>
        <source>The floating window also stays visible on top of full-screen apps.</source>
        <translation>浮窗在全屏应用上方也保持可见。</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>已选择</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>未选择</translation>
    </message>
    <message>
        <source>Click-through</source>
        <translation>正文穿透</translation>
    </message>
    <message>
        <source>Click-through text body</source>
        <translation>正文鼠标穿透</translation>
    </message>
    <message>
        <source>Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and clickable</source>
        <translation>正文点击穿透到下层窗口；顶部与底部工具条仍可拖动、操作</translation>
    </message>
    <message>
        <source>Couldn’t load displays</source>
        <translation>无法加载显示器</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Couldn’t change prompter output</source>
        <translation>无法切换提词输出</translation>
    </message>
    <message>
        <source>While on, the body cannot be dragged to re-anchor; press %1 to turn off, or use the main window</source>
        <translation>开启后正文不可拖动重锚；按 %1 临时关闭，或回主窗操作</translation>
    </message>
</context>
<context>
    <name>PrompterStartControls</name>
    <message>
        <source>Dismiss</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Record Video</source>
        <translation>录制视频</translation>
    </message>
    <message>
        <source>Voice Follow</source>
        <translation>开始跟读</translation>
    </message>
    <message>
        <source>Getting ready…</source>
        <translation>正在准备…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>正在启动…</translation>
    </message>
    <message>
        <source>Speech model not installed. Put model.int8.onnx and tokens.txt into this folder, then press Retry:</source>
        <translation>未安装语音模型。请把 model.int8.onnx 和 tokens.txt 放进下面的文件夹，然后点“重试”：</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>No audio input device available. Connect or enable a microphone, then press Retry.</source>
        <translation>没有可用的音频输入设备。请连接或启用麦克风，然后点“重试”。</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Sound settings</source>
        <translation>声音设置</translation>
    </message>
</context>
<context>
    <name>PrompterTextSettingsBlock</name>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字体大小</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行高</translation>
    </message>
    <message>
        <source>Reading Band Position</source>
        <translation>阅读带位置</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>顶部</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中部</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>底部</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Minimum reached</source>
        <translation>已到最小值</translation>
    </message>
    <message>
        <source>Maximum reached</source>
        <translation>已到最大值</translation>
    </message>
    <message>
        <source>Max Line Width</source>
        <translation>最大行宽</translation>
    </message>
    <message>
        <source>Cap the text block width (in % of the window width)</source>
        <translation>限制文本块宽度（占窗口宽度的百分比）</translation>
    </message>
    <message>
        <source>Side Margins</source>
        <translation>左右边距</translation>
    </message>
    <message>
        <source>Minimum space between text and window edges</source>
        <translation>文字与窗口左右边缘的最小间距</translation>
    </message>
    <message>
        <source>Letter Spacing</source>
        <translation>字距</translation>
    </message>
    <message>
        <source>Paragraph Spacing</source>
        <translation>段距</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>紧凑</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Loose</source>
        <translation>宽松</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>Start (Left)</source>
        <translation>起始（左对齐）</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
</context>
<context>
    <name>QuickEdit</name>
    <message>
        <source>No script selected</source>
        <translation>未选择文稿</translation>
    </message>
    <message>
        <source>Edit Script</source>
        <translation>编辑文稿</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>QuickScriptEditorDialog</name>
    <message>
        <source>Pending Save</source>
        <translation>待保存</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>Save failed: unknown_error. Your edits stay in the editor</source>
        <translation>保存失败: unknown_error，你编辑的内容仍保留在编辑器中</translation>
    </message>
</context>
<context>
    <name>RecentRecordingsPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>RecentRecordingsSection</name>
    <message>
        <source>Saved to gallery</source>
        <translation>相册已保存</translation>
    </message>
    <message>
        <source>In app only, not saved to gallery</source>
        <translation>仅保存在 App 内，未存入相册</translation>
    </message>
    <message>
        <source>System Gallery</source>
        <translation>系统相册</translation>
    </message>
    <message>
        <source>Retry saving to gallery</source>
        <translation>重试存入相册</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Unable to open this recording file.</source>
        <translation>无法打开该录制文件</translation>
    </message>
    <message>
        <source>Could not save to gallery: </source>
        <translation>存入相册失败：</translation>
    </message>
    <message>
        <source>No recent recordings</source>
        <translation>暂无最近录制</translation>
    </message>
    <message>
        <source>Recent Recordings</source>
        <translation>最近录制</translation>
    </message>
    <message>
        <source>No permission to save to the gallery.</source>
        <translation>没有相册写入权限。</translation>
    </message>
</context>
<context>
    <name>ResetPasswordDialog</name>
    <message>
        <source>Reset Password</source>
        <translation>重置密码</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Confirm New Password</source>
        <translation>确认新密码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Submitting...</source>
        <translation>提交中...</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密码至少需要 6 位</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message>
        <source>Password updated. Please sign in with your new password.</source>
        <translation>密码已更新，请使用新密码登录</translation>
    </message>
    <message>
        <source>Update failed: </source>
        <translation>更新失败: </translation>
    </message>
</context>
<context>
    <name>ScriptEditorScreen</name>
    <message>
        <source>Edit Script</source>
        <translation>编辑文稿</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Description (Optional)</source>
        <translation>描述 (可选)</translation>
    </message>
    <message>
        <source>Pending Save</source>
        <translation>待保存</translation>
    </message>
    <message>
        <source>Unsaved Draft</source>
        <translation>未保存草稿</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>Please enter a title</source>
        <translation>请输入标题</translation>
    </message>
    <message>
        <source>Please enter content</source>
        <translation>请输入内容</translation>
    </message>
    <message>
        <source>Discard changes?</source>
        <translation>放弃修改？</translation>
    </message>
    <message>
        <source>The script has been modified. Are you sure you want to discard your changes?</source>
        <translation>文稿内容已修改，确定要放弃本次修改吗？</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃修改</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save and Exit</source>
        <translation>保存并退出</translation>
    </message>
    <message>
        <source>Save failed: %1. Your edits stay in the editor</source>
        <translation>保存失败: %1，你编辑的内容仍保留在编辑器中</translation>
    </message>
</context>
<context>
    <name>ScriptExport</name>
    <message>
        <source>Export Failed: %1</source>
        <translation>导出失败: %1</translation>
    </message>
    <message>
        <source>Export Successful</source>
        <translation>导出成功</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>部分文字无法准备语音跟随，请检查文稿和识别语言。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>文稿准备失败，请重试。</translation>
    </message>
</context>
<context>
    <name>ScriptLoadErrorView</name>
    <message>
        <source>Failed to load scripts</source>
        <translation>文稿加载失败</translation>
    </message>
    <message>
        <source>Couldn&apos;t read your scripts. Try again, or restart the app if the problem persists.</source>
        <translation>无法读取本地文稿，请重试。若问题持续，请重新打开应用。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>导入文件</translation>
    </message>
</context>
<context>
    <name>ScriptRowDelegate</name>
    <message>
        <source>More controls</source>
        <translation>更多控制</translation>
    </message>
</context>
<context>
    <name>ScriptStats</name>
    <message>
        <source>Characters</source>
        <translation>字数</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行数</translation>
    </message>
    <message>
        <source>Est. Time</source>
        <translation>预计时长</translation>
    </message>
</context>
<context>
    <name>SettingsDialogs</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Theme Mode</source>
        <translation>主题模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Auto-select based on system language or the current script</source>
        <translation>根据系统语言或当前文稿自动选择</translation>
    </message>
    <message>
        <source>Speech Recognition Language</source>
        <translation>语音识别语言</translation>
    </message>
    <message>
        <source>Recording Quality</source>
        <translation>录制画质</translation>
    </message>
    <message>
        <source>Enable Cloud Sync</source>
        <translation>开启云同步</translation>
    </message>
    <message>
        <source>By enabling cloud sync, your scripts will be encrypted and stored on our servers.</source>
        <translation>开启云同步后，你的文稿将加密存储在我们的服务器上。</translation>
    </message>
    <message>
        <source>We will NOT share your data with third parties.</source>
        <translation>我们不会与第三方共享你的数据。</translation>
    </message>
    <message>
        <source>You can delete all cloud data at any time from Settings.</source>
        <translation>你可以随时在设置中删除所有云端数据。</translation>
    </message>
    <message>
        <source>View Privacy Policy</source>
        <translation>查看隐私政策</translation>
    </message>
    <message>
        <source>Agree &amp; Enable</source>
        <translation>同意并开启</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>删除云端数据</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all your cloud data? This action cannot be undone.</source>
        <translation>确定要删除所有云端数据吗？此操作无法撤销。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>重置设置</translation>
    </message>
    <message>
        <source>Are you sure you want to reset all settings?</source>
        <translation>确定要重置所有设置吗？</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
</context>
<context>
    <name>SettingsLabels</name>
    <message>
        <source>Follow System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Auto (Not detected, using: </source>
        <translation>自动（未识别，当前使用：</translation>
    </message>
    <message>
        <source>)</source>
        <comment>closes the not-detected form</comment>
        <translation>）</translation>
    </message>
    <message>
        <source>Auto (Current script: </source>
        <translation>自动（当前脚本：</translation>
    </message>
    <message>
        <source>)</source>
        <comment>closes the current-script form</comment>
        <translation>）</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>亮色模式</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>暗色模式</translation>
    </message>
    <message>
        <source>Smallest files with the broadest device compatibility.</source>
        <translation>文件最小，设备兼容性最广。</translation>
    </message>
    <message>
        <source>Safer default for most devices and front cameras.</source>
        <translation>适合大多数设备和前置摄像头的稳妥默认值。</translation>
    </message>
    <message>
        <source>Higher resolution with a more balanced stability tradeoff.</source>
        <translation>更高分辨率，同时兼顾稳定性。</translation>
    </message>
    <message>
        <source>Up to 4K 60Hz. Falls back automatically if the device cannot keep up.</source>
        <translation>最高 4K 60Hz。设备跟不上时自动降级。</translation>
    </message>
    <message>
        <source>Recommended: records at the highest quality available and falls back automatically when needed.</source>
        <translation>推荐：优先使用可用的最高录制规格，必要时自动降级。</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>重置设置</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账号</translation>
    </message>
    <message>
        <source>Recent Recordings</source>
        <translation>最近录制</translation>
    </message>
    <message>
        <source>View recent videos and save status</source>
        <translation>查看最近的视频及保存状态</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示设置</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字体大小</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行高</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观设置</translation>
    </message>
    <message>
        <source>Theme Mode</source>
        <translation>主题模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>语音设置</translation>
    </message>
    <message>
        <source>Speech Recognition Language</source>
        <translation>语音识别语言</translation>
    </message>
    <message>
        <source>Teleprompter Playback</source>
        <translation>提词运行</translation>
    </message>
    <message>
        <source>Keep screen on while listening</source>
        <translation>聆听时保持屏幕常亮</translation>
    </message>
    <message>
        <source>Prevent the screen from sleeping during listening</source>
        <translation>聆听期间防止屏幕休眠</translation>
    </message>
    <message>
        <source>Recording Quality</source>
        <translation>录制画质</translation>
    </message>
    <message>
        <source>Advanced Audio Processing</source>
        <translation>高级音频处理</translation>
    </message>
    <message>
        <source>Optional audio tuning for specific devices or environments.</source>
        <translation>针对特定设备或环境的可选音频调节。</translation>
    </message>
    <message>
        <source>Cloud Sync</source>
        <translation>云同步</translation>
    </message>
    <message>
        <source>Sync your scripts across devices</source>
        <translation>跨设备同步您的文稿</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>删除云端数据</translation>
    </message>
    <message>
        <source>Remove all your data from our servers</source>
        <translation>从服务器删除您的所有数据</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>反馈问题</translation>
    </message>
    <message>
        <source>Share with Friends</source>
        <translation>分享给朋友们</translation>
    </message>
    <message>
        <source>Recommend Oratelle to others</source>
        <translation>把 Oratelle 推荐给朋友</translation>
    </message>
    <message>
        <source>Rate Us</source>
        <translation>给我们评分</translation>
    </message>
    <message>
        <source>Leave a review on the store</source>
        <translation>在商店留下评价</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>会听你说话的语音跟随提词器</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>使用条款</translation>
    </message>
</context>
<context>
    <name>SettingsSection</name>
    <message>
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Prompter Text</source>
        <translation>提词文字</translation>
    </message>
    <message>
        <source>Prompter Behavior</source>
        <translation>提词运行</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>语音设置</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Cloud Sync</source>
        <translation>云同步</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Some settings could not be read and were reset to their defaults. What was stored is kept in %1.</source>
        <translation>部分设置无法读取，已恢复为默认值。原来保存的内容保留在 %1。</translation>
    </message>
</context>
<context>
    <name>ShareSheetDialog</name>
    <message>
        <source>The file could not be opened: no application on this computer opens it. It is saved at %1</source>
        <translation>无法打开该文件：这台电脑上没有可以打开它的应用。文件已保存在 %1</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>另存为…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>“%1” exported as PDF</source>
        <translation>“%1”已导出为 PDF</translation>
    </message>
    <message>
        <source>“%1” exported as Markdown</source>
        <translation>“%1”已导出为 Markdown</translation>
    </message>
    <message>
        <source>“%1” exported as plain text</source>
        <translation>“%1”已导出为纯文本</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 个字符</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>ShortcutSettingsSection</name>
    <message>
        <source>Customize teleprompter shortcuts. Click a field, then press a key combination.</source>
        <translation>自定义提词器快捷键。点击输入框后按下新的组合键。</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>恢复默认设置</translation>
    </message>
    <message>
        <source>Start / Pause</source>
        <translation>开始 / 暂停</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>回退</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Increase font size</source>
        <translation>增大字号</translation>
    </message>
    <message>
        <source>Decrease font size</source>
        <translation>减小字号</translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation>请按下按键…</translation>
    </message>
    <message>
        <source>Ctrl + Q/W is reserved by the system</source>
        <translation>Ctrl + Q/W 是系统保留快捷键</translation>
    </message>
    <message>
        <source>This combination can&apos;t be used</source>
        <translation>无法使用此组合键</translation>
    </message>
    <message>
        <source>This shortcut is already in use</source>
        <translation>该快捷键已被使用</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Sign Out</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Are you sure you want to sign out?</source>
        <translation>确定要退出登录吗？</translation>
    </message>
    <message>
        <source>Recommended when switching accounts to avoid data conflicts. (Your cloud data is safe)</source>
        <translation>切换账号时建议清空本地数据，避免数据混乱（您的云端数据是安全的）</translation>
    </message>
    <message>
        <source>Also clear local scripts (Cloud data kept)</source>
        <translation>同时清空本地文稿 (云端保留)</translation>
    </message>
    <message>
        <source>Remove all scripts from this device. Cloud data will remain safe.</source>
        <translation>删除设备上的所有文稿数据，云端同步的脚本不会丢失</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>SpeechRecognition</name>
    <message>
        <source>Speech recognition could not be started. Press Retry to try again.</source>
        <translation>无法启动语音识别。请点“重试”再试一次。</translation>
    </message>
    <message>
        <source>Speech recognition stopped unexpectedly. Press Retry to start it again.</source>
        <translation>语音识别意外停止。请点“重试”重新开始。</translation>
    </message>
</context>
<context>
    <name>SpeechSettingsBlock</name>
    <message>
        <source>Speech Recognition Language</source>
        <translation>语音识别语言</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Advanced Audio Processing</source>
        <translation>高级音频处理</translation>
    </message>
</context>
<context>
    <name>StartupGate</name>
    <message>
        <source>Initializing...</source>
        <translation>正在初始化...</translation>
    </message>
    <message>
        <source>Initialization failed, please retry</source>
        <translation>初始化失败，请重试</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>StartupNotices</name>
    <message>
        <source>Your preferences could not be read; Oratelle started with its defaults. The damaged file was kept as %1.</source>
        <translation>无法读取偏好设置，Oratelle 已使用默认设置启动。损坏的文件已保留为 %1。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
</context>
<context>
    <name>SupportActions</name>
    <message>
        <source>Unable to open the link.</source>
        <translation>无法打开链接。</translation>
    </message>
    <message>
        <source>] Feedback</source>
        <translation>] 反馈</translation>
    </message>
    <message>
        <source>App Version</source>
        <translation>应用版本</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>系统信息</translation>
    </message>
    <message>
        <source>Check out Oratelle - an amazing teleprompter app for content creators!</source>
        <translation>推荐一款超好用的提词器 App - Oratelle！内容创作者必备工具。</translation>
    </message>
    <message>
        <source>Email us: </source>
        <translation>发邮件给我们: </translation>
    </message>
</context>
<context>
    <name>TeleprompterScreen</name>
    <message>
        <source>Auto Detection: </source>
        <translation>自动检测：</translation>
    </message>
    <message>
        <source>Manual Setting: </source>
        <translation>手动设置：</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source> w/s</source>
        <translation> 字/秒</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>听读中</translation>
    </message>
    <message>
        <source>Recognized Text</source>
        <translation>识别文本</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已锁定</translation>
    </message>
    <message>
        <source>Partial End</source>
        <translation>Partial 尾</translation>
    </message>
    <message>
        <source>Predicted</source>
        <translation>预测</translation>
    </message>
    <message>
        <source>Current Speed</source>
        <translation>当前语速</translation>
    </message>
    <message>
        <source>Average Speed</source>
        <translation>平均语速</translation>
    </message>
    <message>
        <source>Debug Mode</source>
        <translation>调试模式</translation>
    </message>
    <message>
        <source>Stop recording?</source>
        <translation>停止录像？</translation>
    </message>
    <message>
        <source>The current video will be saved. Stop recording now?</source>
        <translation>当前视频将被保存。确定现在停止录像吗？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Speech model missing</source>
        <translation>缺少语音模型</translation>
    </message>
    <message>
        <source>No microphone</source>
        <translation>没有麦克风</translation>
    </message>
</context>
<context>
    <name>TeleprompterSession</name>
    <message>
        <source>Voice following stopped. Reopen the prompter to try again.</source>
        <translation>语音跟随已停止，请重新进入提词器后重试。</translation>
    </message>
    <message>
        <source>No script selected</source>
        <translation>未选择文稿</translation>
    </message>
    <message>
        <source>Microphone access is restricted by the system (for example, parental controls), so it can&apos;t be used.</source>
        <translation>麦克风权限受到系统限制（如家长控制），无法使用。</translation>
    </message>
    <message>
        <source>voice-follow prompting</source>
        <translation>语音跟随提词</translation>
    </message>
    <message>
        <source>Recording ended</source>
        <translation>录像已结束</translation>
    </message>
    <message>
        <source>Microphone access was denied. Allow Oratelle to use the microphone in the sound settings, then try again.</source>
        <translation>麦克风权限已被拒绝。请在声音设置中允许 Oratelle 使用麦克风后重试。</translation>
    </message>
    <message>
        <source>Open Sound Settings</source>
        <translation>打开声音设置</translation>
    </message>
    <message>
        <source>The folder could not be opened.</source>
        <translation>无法打开该文件夹。</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>Unable to open the download link.</source>
        <translation>无法打开下载链接</translation>
    </message>
    <message>
        <source>A newer build is available: </source>
        <translation>检测到新版本 </translation>
    </message>
    <message>
        <source> (build </source>
        <translation>（构建 </translation>
    </message>
    <message>
        <source>). You can download it now or dismiss this prompt.</source>
        <translation>），你可以现在下载，也可以稍后处理。</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>Direct Download</source>
        <translation>直接下载</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>打开下载页</translation>
    </message>
    <message>
        <source>Network unavailable. Please check your connection and try again.</source>
        <translation>网络不可用，请检查连接后重试</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>错误: </translation>
    </message>
    <message>
        <source>You&apos;re already on the latest version.</source>
        <translation>当前已经是最新版本</translation>
    </message>
</context>
</TS>
