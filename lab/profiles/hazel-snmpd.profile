# A Hazel controller on net-snmp's agent.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.271828.2.3.19.1
sysDescr = Hazel print controller
sysName = HAZEL-{i}
sysLocation = Lab rack {i}
sysContact = lab@printscout.test
printerName = Hazel printer {i}
hrDeviceDescr = Hazel Model 1900
# hrDeviceType.1: a printer (CUPS's snmp backend lists only those)
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlName = Hazel-{i}
ctlLocation = Floor 1, bay {i}
ctlModel = Hazel 1900
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
