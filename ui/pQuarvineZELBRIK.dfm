object wndQuarvine: TwndQuarvine
  Left = 370
  Top = 228
  BorderStyle = bsNone
  Caption = 'Quarvine Zelbrik!'
  ClientHeight = 273
  ClientWidth = 408
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Shape2: TShape
    Left = 0
    Top = 0
    Width = 408
    Height = 273
    Align = alClient
    Pen.Color = 13882323
    Pen.Style = psDash
  end
  object fundo: TImage
    Left = 8
    Top = 8
    Width = 393
    Height = 37
    AutoSize = True
    // The picture stream packed from assets/banner.jpg at build time.
    Picture.Resource = 'BANNER'
  end
  object fechar: TImage
    Left = 376
    Top = 8
    Width = 17
    Height = 33
    Cursor = crHandPoint
    ShowHint = False
    OnClick = fecharClick
  end
  object minimizar: TImage
    Left = 352
    Top = 16
    Width = 17
    Height = 17
    Cursor = crHandPoint
    ShowHint = False
    OnClick = minimizarClick
  end
  object Label1: TLabel
    Left = 208
    Top = 24
    Width = 22
    Height = 13
    Caption = '1.1a'
    Font.Charset = ANSI_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Transparent = True
  end
  object Label2: TLabel
    Left = 264
    Top = 24
    Width = 51
    Height = 14
    Cursor = crHandPoint
    Caption = 'About...'
    Font.Charset = ANSI_CHARSET
    Font.Color = clBlue
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ShowHint = False
    Transparent = True
    OnClick = Label2Click
  end
  object txtStatus: TLabel
    Left = 16
    Top = 192
    Width = 94
    Height = 14
    Caption = 'Status: Stopped.'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    Transparent = True
  end
  object Label4: TLabel
    Left = 16
    Top = 56
    Width = 47
    Height = 16
    Caption = 'Opções'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Transparent = True
  end
  object Shape1: TShape
    Left = 16
    Top = 80
    Width = 377
    Height = 105
    Pen.Color = 14342874
    Pen.Style = psDot
  end
  object ProgressBar1: TProgressBar
    Left = 16
    Top = 208
    Width = 377
    Height = 17
    TabOrder = 6
  end
  object btnOtimizar: TButton
    Left = 192
    Top = 232
    Width = 97
    Height = 25
    Caption = 'Optimize...'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 4
    OnClick = btnOtimizarClick
  end
  object btnBackup: TButton
    Left = 296
    Top = 232
    Width = 99
    Height = 25
    Caption = 'Backup...'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 5
    OnClick = btnBackupClick
  end
  object cBoot: TCheckBox
    Left = 24
    Top = 160
    Width = 185
    Height = 17
    Caption = 'Optimize boot files.'
    Checked = True
    Color = clWhite
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 3
  end
  object cCache: TCheckBox
    Left = 24
    Top = 136
    Width = 225
    Height = 17
    Caption = 'Optimize cache.'
    Checked = True
    Color = clWhite
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 2
  end
  object cPrefetch: TCheckBox
    Left = 24
    Top = 112
    Width = 185
    Height = 17
    Caption = 'Clean Prefetch.'
    Checked = True
    Color = clWhite
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 1
  end
  object cDefrag: TCheckBox
    Left = 24
    Top = 88
    Width = 225
    Height = 17
    Caption = 'Defrag the boot files.'
    Checked = True
    Color = clWhite
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 0
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 500
    OnTimer = Timer1Timer
    Left = 8
    Top = 240
  end
end
